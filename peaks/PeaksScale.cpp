/*
 * Converts file values to the summary's width: integers by a shift, floats by multiplying by the
 * output's full scale, then flooring and clamping.
 */
#include "peaks/PeaksScale.h"

#include <algorithm>
#include <cmath>

TPeaksScale::TPeaksScale(bool isFloat, int valueBits, int outputBits)
    : Shift(isFloat ? 0 : valueBits - outputBits),
      Unit(isFloat ? std::ldexp(1.0, outputBits - 1) : std::ldexp(1.0, -Shift)),
      Low(-(1 << (outputBits - 1))), High((1 << (outputBits - 1)) - 1) {}

std::int16_t TPeaksScale::OfInt(std::int64_t value) const {
    // A 24-bit value going to 16 bits shifts right by 8, so 8388607 becomes 32767 and -8388608
    // becomes -32768. An 8-bit value going to 16 bits is multiplied by 256.
    const std::int64_t scaled = Shift >= 0 ? value >> Shift : value * (std::int64_t(1) << -Shift);
    return std::int16_t(std::clamp<std::int64_t>(scaled, Low, High));
}

std::int16_t TPeaksScale::OfDouble(double value) const {
    return Clamp(std::floor(value * Unit));
}

std::int16_t TPeaksScale::Clamp(double value) const {
    // Comparisons first: a value beyond any integer (an infinity) converts only once held.
    if (value <= Low)
        return std::int16_t(Low);
    if (value >= High)
        return std::int16_t(High);
    return std::int16_t(value);
}
