#pragma once
// A block of a file's frames as values in its own scale turned into fractions of full scale, so
// that a 16-bit file and its float copy give the same numbers (full scale is a power of two:
// the division is exact).

#include <cstdint>
#include <vector>

#include "wave/AudioSamples.h"

class TFrameValues {
  public:
    explicit TFrameValues(const TAudioSamples& samples) : Samples(samples) {}

    // Reads frames first..first+count-1 of every channel. Frames the file does not have (before
    // 0 or past its end) read as 0.
    void Read(std::int64_t first, std::size_t count);
    const double* Channel(int channel) const {
        return Values.data() + std::size_t(channel) * Count;
    }
    std::size_t Frames() const { return Count; }
    // The sum of the first `channels` channels at each frame (NaN and infinities as 0), into
    // `out` (Frames() values), for aligning files.
    void Mix(double* out, int channels) const;

  private:
    const TAudioSamples& Samples;
    std::size_t Count = 0;
    std::vector<double> Values;     // planar: channel by channel
    std::vector<std::int32_t> Ints; // the integers as read, planar
};
