#pragma once
// How the file's values become the summary's 8- or 16-bit ones. Integers move by a power of
// two (an arithmetic shift toward minus infinity when narrowed, so full scale stays full scale
// and never overflows); floats are multiplied by the output's full scale, taken to the integer
// below in the same way, and held to the output's limits. A float and an integer at the same
// level thus give the same value.

#include <cstdint>

class TPeaksScale {
  public:
    // For integer values of `valueBits` bits (1 to 64), or float values (`valueBits` ignored).
    TPeaksScale(bool isFloat, int valueBits, int outputBits);

    std::int16_t OfInt(std::int64_t value) const;
    // Values of more than 32 bits and floats arrive as doubles. NaN has no place: the caller
    // leaves it out.
    std::int16_t OfDouble(double value) const;

  private:
    std::int16_t Clamp(double value) const;
    int Shift;   // bits to move an integer right (negative: left)
    double Unit; // what a double is multiplied by
    int Low, High;
};
