#pragma once
// The summary as a binary file of version 2, as web waveform players read it: a header of six
// little-endian 32-bit numbers (version 2; flags, bit 0 set for 8-bit values; sample rate;
// samples a pixel; length in pixels; channels), then for each pixel and each channel the lowest
// and the highest value, as signed bytes or signed little-endian 16-bit numbers.

#include <cstdint>
#include <optional>

#include "peaks/PeaksOutput.h"
#include "peaks/PeaksSummary.h"

constexpr std::size_t PeaksHeaderBytes = 24;

void WritePeaksBinary(const TPeaksSummary& summary, const TPeaksOutput& out);

// The summary in `size` bytes of that format; nothing when they are not one (a short or
// unknown header, values missing or left over).
std::optional<TPeaksSummary> ReadPeaksBinary(const std::uint8_t* bytes, std::size_t size);
