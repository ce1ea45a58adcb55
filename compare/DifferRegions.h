#pragma once
// The stretches of frames where two files differ, built from the differing frames in rising
// order: a frame closer than 10 ms to the stretch before it joins that stretch. The first ones
// are kept; all are counted.

#include <cstdint>
#include <vector>

#include "compare/CompareResult.h"

class TDifferRegions {
  public:
    TDifferRegions(std::uint32_t rate, std::size_t kept);

    // A differing frame, not before the last one given.
    void Add(std::uint64_t frame);
    // Closes the stretch still open.
    void Finish();

    const std::vector<TDifferRegion>& Kept() const { return Regions; }
    std::uint64_t Count() const { return Total; }

  private:
    std::uint64_t JoinGap; // a gap of fewer frames than this is under 10 ms
    std::size_t MostKept;
    bool Open = false;
    TDifferRegion Current;
    std::vector<TDifferRegion> Regions;
    std::uint64_t Total = 0;
};
