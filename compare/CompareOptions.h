#pragma once
// How two files are compared: the offset given or the bound of its search.

#include <cstdint>
#include <optional>

struct TCompareOptions {
    // B's frame Offset + n holds A's frame n; when given, no search is made (0 compares frame
    // by frame).
    std::optional<std::int64_t> Offset;
    // How far from 0 the search looks, in seconds either way.
    double MaxOffsetSeconds = 60;
};
