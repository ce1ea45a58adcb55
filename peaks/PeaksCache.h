#pragma once
// A file's summary kept in a folder, so a file opened again has its summary at once. An entry
// is keyed by what tells a changed file without reading its audio: its size, its modification
// time and the bytes of its header (everything before the samples, up to HeaderKeyBytes), with
// the summary's own settings. A file whose key differs is read again and its entry replaced.
// The file's name is no part of the key: a file moved or renamed keeps its entry.

#include <cstdint>
#include <string>
#include <vector>

#include "peaks/MakePeaks.h"
#include "peaks/PeaksSummary.h"

// What an entry is kept under.
struct TPeaksCacheKey {
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::vector<std::uint8_t> Header;
    std::uint32_t SamplesPerPixel = 0;
    int Bits = 16;
    bool SplitChannels = false;

    // The key as bytes, the first part of its entry's file.
    std::vector<std::uint8_t> Bytes() const;
    // The entry's file name in the folder: a hash of the key's bytes, in hexadecimal.
    std::string EntryName() const;
};

// The header bytes a key keeps at most: a header of large metadata is told by its start, its
// size and its time.
constexpr std::uint64_t HeaderKeyBytes = 65536;

struct TCachedPeaks {
    TPeaksSummary Summary;
    bool FromCache = false; // read from the folder, not from the audio
    bool Kept = false;      // made now and written into the folder
};

// The summary of the file `name` with `options` (PixelsPerSecond is taken as the file's rate
// divided by it): from the folder `cacheDir` when an entry of the same key is there, else made
// from the audio and kept there (the folder is made when missing). A folder that cannot be
// written only leaves the summary unkept. Throws as MakePeaks does.
TCachedPeaks CachedPeaks(const std::string& cacheDir, const std::string& name,
                         const TPeaksOptions& options);
