/*
 * Compares the frames two files share at an offset, channel by channel, and returns per-channel
 * difference counts and levels, the regions where frames differ, and sums for fitting a gain.
 * Blocks are compared either as raw bytes, when both files store samples alike, or after decoding
 * through TFrameValues. While no difference has turned up, byte-equal blocks are not decoded and
 * their frame stretches are recorded. Once a difference is found, AddEqualFrames adds A's squares
 * over those stretches. Every frame where any channel differs goes to TDifferRegions, which is
 * finished before its regions are read.
 */
#include "compare/ValueComparison.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "compare/DifferRegions.h"
#include "compare/FrameValues.h"

namespace {

// Whether equal bytes mean equal values and equal values mostly mean equal bytes: both files'
// samples lie in the file, coded alike.
bool SameLayout(const TComparedFile& a, const TComparedFile& b) {
    const TWaveFormat& fa = a.File.Facts.Format;
    const TWaveFormat& fb = b.File.Facts.Format;
    // Equal channels and container size give frame n the same byte position relative to each data
    // start, so a byte block of A and one of B cover the same frames.
    return fa.IsPlain() && fb.IsPlain() && fa.Encoding == fb.Encoding &&
           fa.Channels == fb.Channels && fa.ContainerBytes == fb.ContainerBytes &&
           fa.BigEndian == fb.BigEndian && a.Samples->BitsOfValues() == b.Samples->BitsOfValues();
}

// Frames a block holds: about a quarter of a million values whatever the channels, so memory
// stays a few megabytes.
std::size_t BlockFrames(int channels) {
    // For example, 2 channels give 262144 / 2 = 131072 frames, and 512 channels give 512, raised
    // to 1024. A count of 0 is treated as 1.
    return std::max<std::size_t>(1024, (std::size_t(1) << 18) / std::size_t(std::max(channels, 1)));
}

// Bytes per block when raw bytes are compared; it is divided by the frame size to get frames.
constexpr std::size_t ByteBlock = std::size_t(1) << 18;

// Adds A's squares over frames that are the same in both files (B's values are A's there).
void AddEqualFrames(const TComparedFile& a, std::uint64_t first, std::uint64_t count, int channels,
                    std::vector<double>& sumAA, TGainSums& gain) {
    TFrameValues values(*a.Samples);
    const std::size_t block = BlockFrames(a.Samples->Channels());
    for (std::uint64_t done = 0; done < count;) {
        // The last block holds only what is left of `count`.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block, count - done));
        values.Read(std::int64_t(first + done), n);
        for (int c = 0; c < channels; ++c) {
            const double* x = values.Channel(c);
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (std::isfinite(x[i]))
                    sum += x[i] * x[i];
            sumAA[std::size_t(c)] += sum;
            gain.AA += sum;
            // B equals A on these frames, so A·B and B·B are both A·A.
            gain.AB += sum;
            gain.BB += sum;
        }
        done += n;
    }
}

} // namespace

TValueComparison CompareValues(const TComparedFile& a, const TComparedFile& b, std::int64_t offset,
                               std::uint64_t first, std::uint64_t count, int channels) {
    TValueComparison result;
    result.Channels.resize(std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        result.Channels[std::size_t(c)].Channel = c;
    const std::size_t planes = std::size_t(channels);
    std::vector<double> sumD2(planes), sumAA(planes);
    // Regions are measured against A's sample rate, with at most MaxListedRegions passed as the
    // limit.
    TDifferRegions regions(a.File.Facts.Format.SampleRate, TCompareResult::MaxListedRegions);

    const bool byBytes = SameLayout(a, b);
    const std::uint64_t frameBytes = a.FrameBytes();
    std::vector<std::uint8_t> rawA, rawB;
    TFrameValues valuesA(*a.Samples), valuesB(*b.Samples);
    std::vector<std::uint8_t> differs;
    // Until the first difference, blocks of equal bytes are not decoded; the stretches left out
    // are kept so that A's level and the gain fit can take them in afterwards, if needed.
    bool found = false;
    // Half-open [from, to) frame ranges of byte-equal blocks, merged when one starts where the
    // last ended.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> skipped;
    // Blocks of bytes that stay in the cache between their reading and their comparing.
    const std::size_t block =
        byBytes ? std::max<std::size_t>(1, ByteBlock / frameBytes)
                : BlockFrames(std::max(a.Samples->Channels(), b.Samples->Channels()));
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(block, count - done));
        const std::uint64_t frame = first + done;
        // `done` is advanced before the byte check so that a skipped block still counts as
        // compared.
        done += n;
        // After the first difference every block is decoded, because the sums need the values.
        if (byBytes && !found) {
            const std::size_t size = std::size_t(n * frameBytes);
            rawA.resize(size);
            rawB.resize(size);
            a.File.Bytes->ReadAt(a.File.Facts.DataOffset + frame * frameBytes, rawA.data(), size);
            // B's bytes start `offset` frames later. The offset may be negative, provided frame +
            // offset lies in B.
            b.File.Bytes->ReadAt(b.File.Facts.DataOffset +
                                     std::uint64_t(std::int64_t(frame) + offset) * frameBytes,
                                 rawB.data(), size);
            if (std::memcmp(rawA.data(), rawB.data(), size) == 0) {
                // For example, a stretch (0, 43690) followed by an equal block at 43690 becomes
                // (0, 87380).
                if (!skipped.empty() && skipped.back().second == frame)
                    skipped.back().second += n;
                else
                    skipped.emplace_back(frame, frame + n);
                continue;
            }
        }
        valuesA.Read(std::int64_t(frame), n);
        valuesB.Read(std::int64_t(frame) + offset, n);
        // One flag per frame, set when any channel differs there; it is cleared for each block.
        differs.assign(n, 0);
        for (int c = 0; c < channels; ++c) {
            TChannelDifference& out = result.Channels[std::size_t(c)];
            const double* x = valuesA.Channel(c);
            const double* y = valuesB.Channel(c);
            double d2 = 0, aa = 0, ab = 0, bb = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // Only pairs with both values finite enter the level and gain sums.
                const bool finite = std::isfinite(x[i]) && std::isfinite(y[i]);
                if (finite) {
                    aa += x[i] * x[i];
                    ab += x[i] * y[i];
                    bb += y[i] * y[i];
                }
                // Equal values, or NaN on both sides at the same place.
                if (x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i])))
                    continue;
                differs[i] = 1;
                ++out.DifferingSamples;
                if (!out.FirstDifferingFrame)
                    out.FirstDifferingFrame = frame + i;
                out.LastDifferingFrame = frame + i;
                // A difference involving NaN or infinity is counted, but it has no size, so it
                // adds nothing to d2 or MaxDifference.
                if (!finite) {
                    ++out.NonFiniteDifferences;
                    continue;
                }
                const double d = y[i] - x[i];
                d2 += d * d;
                out.MaxDifference = std::max(out.MaxDifference, std::fabs(d));
            }
            sumD2[std::size_t(c)] += d2;
            sumAA[std::size_t(c)] += aa;
            result.Gain.AA += aa;
            result.Gain.AB += ab;
            result.Gain.BB += bb;
        }
        // Each differing frame is added once, in increasing order, however many of its channels
        // differ.
        for (std::size_t i = 0; i < n; ++i)
            if (differs[i]) {
                regions.Add(frame + i);
                found = true;
            }
    }
    regions.Finish();
    // When no block differed, the skipped stretches are not summed. With byte comparison
    // throughout, this leaves A's level and the gain sums at zero.
    if (found)
        for (const auto& [from, to] : skipped)
            AddEqualFrames(a, from, to - from, channels, sumAA, result.Gain);
    for (int c = 0; c < channels; ++c) {
        TChannelDifference& out = result.Channels[std::size_t(c)];
        // With count zero the RMS values stay 0 and no division by zero happens.
        if (count > 0) {
            // The divisor is every compared frame, not only the differing ones: for example, sumD2
            // = 4 over 100 frames gives sqrt(0.04) = 0.2.
            out.DifferenceRms = std::sqrt(sumD2[std::size_t(c)] / double(count));
            out.RmsOfA = std::sqrt(sumAA[std::size_t(c)] / double(count));
        }
    }
    result.Regions = regions.Kept();
    result.RegionCount = regions.Count();
    return result;
}
