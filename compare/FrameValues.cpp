/*
 * Reads a block of frames into planar doubles scaled to fractions of full scale, leaving frames
 * outside the file at 0, and sums channels for alignment. Read must come before Channel or Mix,
 * and each Read replaces the previous block.
 */
#include "compare/FrameValues.h"

#include <algorithm>
#include <cmath>

void TFrameValues::Read(std::int64_t first, std::size_t count) {
    const int channels = Samples.Channels();
    Count = count;
    Values.assign(std::size_t(channels) * count, 0.0);
    const std::int64_t frames = std::int64_t(Samples.Frames());
    const std::int64_t from = std::clamp<std::int64_t>(first, 0, frames);
    const std::int64_t to = std::clamp<std::int64_t>(first + std::int64_t(count), 0, frames);
    // Example: first -5, count 10 and a file of 100 frames give from 0 and to 5, so skip is 5 and
    // there is 5; the first five values of each channel stay 0.
    if (from >= to)
        return;
    const std::size_t skip = std::size_t(from - first), there = std::size_t(to - from);
    const double scale = 1.0 / Samples.FullScale();
    const std::size_t planes = std::size_t(channels);
    std::vector<double*> doubles(planes);
    std::vector<std::int32_t*> ints(planes);
    // Integer samples land in Ints and are converted below. Otherwise ReadFrames writes the
    // doubles in place, and only scaling is left.
    if (Samples.HasIntValues())
        Ints.resize(std::size_t(channels) * there);
    for (int c = 0; c < channels; ++c) {
        doubles[std::size_t(c)] = Values.data() + std::size_t(c) * count + skip;
        if (Samples.HasIntValues())
            ints[std::size_t(c)] = Ints.data() + std::size_t(c) * there;
    }
    Samples.ReadFrames(std::uint64_t(from), there, ints.data(), doubles.data());
    for (int c = 0; c < channels; ++c) {
        double* out = doubles[std::size_t(c)];
        if (Samples.HasIntValues()) {
            const std::int32_t* in = ints[std::size_t(c)];
            for (std::size_t i = 0; i < there; ++i)
                out[i] = double(in[i]) * scale;
        } else if (scale != 1.0) {
            for (std::size_t i = 0; i < there; ++i)
                out[i] *= scale;
        }
    }
}

void TFrameValues::Mix(double* out, int channels) const {
    std::fill(out, out + Count, 0.0);
    // Asking for more channels than the file has sums only those it has.
    for (int c = 0; c < std::min(channels, Samples.Channels()); ++c) {
        const double* in = Channel(c);
        for (std::size_t i = 0; i < Count; ++i)
            out[i] += std::isfinite(in[i]) ? in[i] : 0.0; // a NaN would spread through a transform
    }
}
