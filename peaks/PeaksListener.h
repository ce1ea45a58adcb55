#pragma once
// Builds a waveform summary as a listener of the pass over a file's audio: each part of the
// file fills its own blocks of the summary (parts start on block boundaries), so the parts run
// on any thread and nothing is joined at the end.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "peaks/PeaksScale.h"
#include "peaks/PeaksSummary.h"
#include "report/AudioListener.h"

class TPeaksListener : public TAudioListener {
  public:
    // `samplesPerPixel` frames a block (1 or more), values of `bits` bits (8 or 16). With
    // `splitChannels` each channel has its own extremes; without, one channel holds the
    // extremes of them all, so no channel's peak is hidden and no pair cancels out.
    TPeaksListener(std::uint32_t samplesPerPixel, int bits, bool splitChannels);

    void Begin(const TPassFormat& format) override;
    std::uint64_t PartAlignment() const override { return SamplesPerPixel; }
    std::unique_ptr<TListenerPart> Part(std::uint64_t first, std::uint64_t frames) override;
    void End(std::vector<std::unique_ptr<TListenerPart>> parts) override;

    // The summary, complete once End has run.
    const TPeaksSummary& Result() const { return Summary; }
    TPeaksSummary TakeResult() { return std::move(Summary); }

  private:
    class TPart;
    std::uint32_t SamplesPerPixel;
    int Bits;
    bool SplitChannels;
    std::optional<TPeaksScale> Scale;
    TPeaksSummary Summary;
};
