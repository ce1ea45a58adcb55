/*
 * Writes and reads the binary form of a summary. Its header holds six little-endian 32-bit fields:
 * version, flags, rate, samples a pixel, length and channels. The values follow, one byte each or
 * two little-endian bytes each. Reading accepts only version 2 with no flag but the 8-bit one, and
 * only a value count that exactly matches the header's length and channels.
 */
#include "peaks/PeaksBinary.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint32_t Version = 2;
constexpr std::uint32_t EightBitFlag = 1;

void PutU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = char(std::uint8_t(value >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

} // namespace

void WritePeaksBinary(const TPeaksSummary& summary, const TPeaksOutput& out) {
    char header[PeaksHeaderBytes];
    PutU32(header, Version);
    // Any width other than 8 bits is written as 16.
    PutU32(header + 4, summary.Bits == 8 ? EightBitFlag : 0);
    PutU32(header + 8, summary.SampleRate);
    PutU32(header + 12, summary.SamplesPerPixel);
    // Length and channels are cut to 32 bits; MakePeaks keeps the length within MostPeaksLength.
    PutU32(header + 16, std::uint32_t(summary.Length));
    PutU32(header + 20, std::uint32_t(summary.Channels));
    out(header, sizeof header);

    // The values through a buffer, in stretches of a few hundred kilobytes.
    constexpr std::size_t Stretch = std::size_t(1) << 17;
    std::string buffer(Stretch * 2, '\0');
    const std::size_t width = summary.Bits == 8 ? 1 : 2;
    for (std::size_t at = 0; at < summary.Values.size(); at += Stretch) {
        const std::size_t count = std::min(Stretch, summary.Values.size() - at);
        const std::int16_t* values = summary.Values.data() + at;
        char* bytes = buffer.data();
        if (width == 1) {
            for (std::size_t i = 0; i < count; ++i)
                bytes[i] = char(std::int8_t(values[i]));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const auto value = std::uint16_t(values[i]);
                bytes[2 * i] = char(std::uint8_t(value));
                bytes[2 * i + 1] = char(std::uint8_t(value >> 8));
            }
        }
        out(bytes, count * width);
    }
}

std::optional<TPeaksSummary> ReadPeaksBinary(const std::uint8_t* bytes, std::size_t size) {
    if (size < PeaksHeaderBytes || GetU32(bytes) != Version)
        return std::nullopt;
    const std::uint32_t flags = GetU32(bytes + 4);
    if ((flags & ~EightBitFlag) != 0)
        return std::nullopt;
    TPeaksSummary summary;
    summary.Bits = (flags & EightBitFlag) ? 8 : 16;
    summary.SampleRate = GetU32(bytes + 8);
    summary.SamplesPerPixel = GetU32(bytes + 12);
    summary.Length = GetU32(bytes + 16);
    const std::uint32_t channels = GetU32(bytes + 20);
    if (channels == 0 || channels > 0xFFFF || summary.SamplesPerPixel == 0)
        return std::nullopt;
    summary.Channels = int(channels);
    const std::size_t width = summary.Bits == 8 ? 1 : 2;
    // There are two values per pixel and channel: a length of 1,000 in 2 channels gives 4,000
    // values, or 8,000 bytes at 16 bits.
    const std::uint64_t count = summary.Length * channels * 2;
    // The remainder test rejects an odd byte count for 16-bit values.
    if ((size - PeaksHeaderBytes) / width != count || (size - PeaksHeaderBytes) % width != 0)
        return std::nullopt;
    summary.Values.resize(std::size_t(count));
    const std::uint8_t* in = bytes + PeaksHeaderBytes;
    for (std::size_t i = 0; i < summary.Values.size(); ++i)
        summary.Values[i] = width == 1
                                ? std::int16_t(std::int8_t(in[i]))
                                : std::int16_t(std::uint16_t(in[2 * i] | in[2 * i + 1] << 8));
    return summary;
}
