#include "compare/DifferRegions.h"

TDifferRegions::TDifferRegions(std::uint32_t rate, std::size_t kept) : MostKept(kept) {
    // Gaps of g frames with g / rate < 0.01 s, that is 100 g < rate, are joined.
    JoinGap = (std::uint64_t(rate) + 99) / 100;
}

void TDifferRegions::Add(std::uint64_t frame) {
    if (Open && frame - Current.End - 1 < JoinGap) {
        Current.End = frame;
        return;
    }
    Finish();
    Current = {frame, frame};
    Open = true;
}

void TDifferRegions::Finish() {
    if (!Open)
        return;
    if (Regions.size() < MostKept)
        Regions.push_back(Current);
    ++Total;
    Open = false;
}
