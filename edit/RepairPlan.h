#pragma once
// What a repair of a file that a crashed recorder or a cut stream left writes: every whole
// frame of the audio that is there, every metadata chunk that is whole, and sizes that say
// so. The audio's end is taken from the file's end where its size cannot be trusted; a chunk
// id is never looked for among the audio's bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "edit/ChunkLayout.h"
#include "wave/AudioFile.h"

struct TRepairPlan {
    std::string Refusal;              // why the file cannot be repaired; empty when it can
    std::vector<std::string> Changes; // what the repair changes, for people; empty: nothing to
    TChunkLayout Layout;
    std::uint64_t FramesKept = 0; // whole frames (blocks, for a block-coded encoding)
    std::uint64_t AudioBytesKept = 0;
};

TRepairPlan PlanRepair(const TAudioFile& file, std::uint64_t mostRiffBytes = 0xFFFFFFFFu);
