#pragma once
// What riffdump keeps of one comparison of two files in a results database: plain data, one row
// of the comparisons table.

#include <cstdint>
#include <optional>
#include <string>

struct TComparisonRecord {
    std::string PathA, PathB;
    std::string Status; // "same", "different", "unreadable", "missing"
    std::string Reason; // why unreadable, or which side is missing
    std::optional<std::int64_t> OffsetFrames;
    std::optional<double> OffsetSeconds;
    std::optional<std::uint64_t> OverlapFrames, FramesOnlyInA, FramesOnlyInB, DifferingSamples,
        FirstDifferingFrame, LastDifferingFrame, Regions, ChunkDifferences, MetadataDifferences;
    // Over every channel: the largest difference, the largest RMS and the shallowest null.
    std::optional<double> MaxDifferenceDbfs, DifferenceRmsDbfs, NullDepthDb, GainDb;
    std::optional<bool> PolarityInverted, ChannelsSwapped;
};
