/*
 * Writes a summary as JSON: first a header object with its fields, then the values in stretches of
 * 32768, each formatted into one reused buffer and passed to out.
 */
#include "peaks/PeaksJson.h"

#include <algorithm>
#include <charconv>
#include <string>

void WritePeaksJson(const TPeaksSummary& summary, const TPeaksOutput& out) {
    const std::string head = "{\"version\":2,\"channels\":" + std::to_string(summary.Channels) +
                             ",\"sample_rate\":" + std::to_string(summary.SampleRate) +
                             ",\"samples_per_pixel\":" + std::to_string(summary.SamplesPerPixel) +
                             ",\"bits\":" + std::to_string(summary.Bits) +
                             ",\"length\":" + std::to_string(summary.Length) + ",\"data\":[";
    out(head.data(), head.size());

    // The values through a buffer with room for a stretch of the longest ("-32768,").
    constexpr std::size_t Stretch = std::size_t(1) << 15;
    // Six characters of "-32768" plus a comma, so a full stretch of 16-bit values always fits the
    // buffer.
    constexpr std::size_t Longest = 7;
    std::string buffer(Stretch * Longest, '\0');
    for (std::size_t at = 0; at < summary.Values.size(); at += Stretch) {
        const std::size_t end = std::min(summary.Values.size(), at + Stretch);
        char* p = buffer.data();
        for (std::size_t i = at; i < end; ++i) {
            // A comma goes before every value except the very first in the array, so the stretches
            // join into one list.
            if (i > 0)
                *p++ = ',';
            p = std::to_chars(p, buffer.data() + buffer.size(), summary.Values[i]).ptr;
        }
        out(buffer.data(), std::size_t(p - buffer.data()));
    }
    const std::string tail = "]}\n";
    out(tail.data(), tail.size());
}
