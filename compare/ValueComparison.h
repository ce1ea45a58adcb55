#pragma once
// The pass over the frames two files share at an offset: every channel's values compared
// exactly, block by block in bounded memory. Where both files store their samples the same way
// the blocks' bytes are compared first and only blocks whose bytes differ are decoded, so files
// that hold the same bytes are compared at the speed of reading them.

#include <cstdint>
#include <vector>

#include "compare/CompareResult.h"
#include "compare/ComparedFile.h"

// Sums over the compared frames for fitting B = g A (by least squares, over every channel).
struct TGainSums {
    double AA = 0, AB = 0, BB = 0;
};

struct TValueComparison {
    std::vector<TChannelDifference> Channels;
    std::vector<TDifferRegion> Regions;
    std::uint64_t RegionCount = 0;
    TGainSums Gain;
    bool Differs() const {
        for (const TChannelDifference& c : Channels)
            if (c.DifferingSamples > 0)
                return true;
        return false;
    }
};

// Compares A's frames first..first+count-1 with B's frames offset frames on, channel by channel
// for the first `channels` channels (both have them). The frames must lie in both files.
TValueComparison CompareValues(const TComparedFile& a, const TComparedFile& b, std::int64_t offset,
                               std::uint64_t first, std::uint64_t count, int channels);
