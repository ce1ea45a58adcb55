#pragma once
// A waveform summary for drawing at any zoom: for each block of `SamplesPerPixel` frames (the
// last one may be shorter), the lowest and the highest value of each channel, scaled to signed
// integers of 8 or 16 bits. Web players read it as a file (binary or JSON); a block is one
// pixel at the summary's finest zoom, and coarser zooms are made from it.

#include <cstdint>
#include <vector>

struct TPeaksSummary {
    int Bits = 16;                     // 8 or 16: the values' width
    std::uint32_t SampleRate = 0;      // of the file summarised
    std::uint32_t SamplesPerPixel = 0; // frames a block, 1 or more
    int Channels = 0;                  // 1 to 65,535
    std::uint64_t Length = 0;          // blocks (pixels) of each channel
    // Block by block, channel by channel within a block: the lowest value, then the highest.
    std::vector<std::int16_t> Values;

    std::int16_t Min(std::uint64_t block, int channel) const { return Values[At(block, channel)]; }
    std::int16_t Max(std::uint64_t block, int channel) const {
        return Values[At(block, channel) + 1];
    }
    std::size_t At(std::uint64_t block, int channel) const {
        return std::size_t((block * std::uint64_t(Channels) + std::uint64_t(channel)) * 2);
    }
    // Blocks needed for `frames` frames: every whole block and a last partial one.
    static std::uint64_t BlocksFor(std::uint64_t frames, std::uint32_t samplesPerPixel) {
        return samplesPerPixel == 0 ? 0 : (frames + samplesPerPixel - 1) / samplesPerPixel;
    }
    // A summary of `frames` frames with room for every value (zero until filled).
    static TPeaksSummary Sized(int bits, std::uint32_t sampleRate, std::uint32_t samplesPerPixel,
                               int channels, std::uint64_t frames) {
        TPeaksSummary summary;
        summary.Bits = bits;
        summary.SampleRate = sampleRate;
        summary.SamplesPerPixel = samplesPerPixel;
        summary.Channels = channels;
        summary.Length = BlocksFor(frames, samplesPerPixel);
        summary.Values.assign(std::size_t(summary.Length) * std::size_t(channels) * 2, 0);
        return summary;
    }
};
