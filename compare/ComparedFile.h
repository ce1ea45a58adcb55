#pragma once
// One side of a comparison: the file read as its format says, its samples where they lie and
// its metadata. Opening never throws: a file that cannot be compared says why.

#include <memory>
#include <optional>
#include <string>

#include "meta/Metadata.h"
#include "wave/AudioFile.h"
#include "wave/AudioSamples.h"

struct TComparedFile {
    std::string Path;
    TAudioFile File;
    std::optional<TAudioSamples> Samples;
    TFileMetadata Metadata;
    // Why the file cannot be compared, in one sentence; empty when it can.
    std::string Unreadable;

    // The bytes one frame takes where the samples lie in the file; 0 where they are decoded
    // into memory first (the compressed encodings).
    std::uint32_t FrameBytes() const {
        const TWaveFormat& f = File.Facts.Format;
        return f.IsPlain() ? f.FrameBytes() : 0;
    }
};

std::unique_ptr<TComparedFile> OpenComparedFile(const std::string& path);
