#pragma once
// Finds how far B lies from A: B's frame k + n holds A's frame n. An excerpt of A where it is
// loud is cross-correlated with B over every offset within the bound, coarsely first (sums of
// eight frames, by FFT, a block of B at a time); the strongest few peaks are found to the frame
// around their coarse place, then checked on the excerpt's values, and the one that fits best
// is taken. Where A's excerpt already equals B at offset 0 nothing is transformed.

#include <cstdint>

#include "compare/ComparedFile.h"

struct TOffsetFound {
    std::int64_t Offset = 0;
    // Whether B's values at the offset follow A's excerpt (a scaled copy at least); false when
    // nothing was found to align and 0 was taken.
    bool Aligned = false;
};

// Both files must have the same rate; `maxOffset` is in frames.
TOffsetFound SearchOffset(const TComparedFile& a, const TComparedFile& b, std::int64_t maxOffset);
