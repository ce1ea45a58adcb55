/*
 * Compares two files end to end: opens both, stops at the first unreadable one, and collects chunk
 * and metadata differences. It then settles the offset (given, none, or searched for within
 * MaxOffsetSeconds) and compares values over the overlap. When they differ, it tries to explain
 * the difference as a gain or polarity change or a reordering of channels. Notes gather sentences
 * for the writers along the way. SameAudio needs equal rates and channel counts, no differing
 * region and no frame outside the overlap.
 */
#include "compare/CompareFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compare/ChannelOrder.h"
#include "compare/ChunkDifferences.h"
#include "compare/ComparedFile.h"
#include "compare/MetadataDifferences.h"
#include "compare/OffsetSearch.h"
#include "compare/ValueComparison.h"

namespace {

// What is left of B after taking g A out, against B, below which B counts as A scaled: -60 dB.
constexpr double ScaledCopyResidual = 1e-6;
// A gain closer to 1 than this (about 0.001 dB) is unity.
constexpr double UnityGain = 1e-4;

// B's frame offset + n holds A's frame n: the frames n both have.
void Overlap(TCompareResult& result) {
    const std::int64_t o = result.OffsetFrames;
    const std::int64_t framesA = std::int64_t(result.FramesA);
    const std::int64_t framesB = std::int64_t(result.FramesB);
    // from is A's first frame that B has, and to is one past A's last. Example: offset -10, A of
    // 100 frames, B of 80: from 10, to min(100, 90) = 90, so the overlap is 80, with 20 frames
    // only in A and none only in B.
    const std::int64_t from = std::max<std::int64_t>(0, -o);
    const std::int64_t to = std::min(framesA, framesB - o);
    result.OverlapFrames = to > from ? std::uint64_t(to - from) : 0;
    result.FramesOnlyInA = result.FramesA - result.OverlapFrames;
    result.FramesOnlyInB = result.FramesB - result.OverlapFrames;
}

void FitGain(const TGainSums& sums, TCompareResult& result) {
    // Written as negations so that NaN sums leave the gain unset, as a silent A or B does.
    if (!(sums.AA > 0) || !(sums.BB > 0))
        return;
    // The g that minimizes the sum of (b - g a)^2 over all compared channels. Example: B = -0.5 A
    // exactly gives g = -0.5 and left = 0, so GainDb is about -6.02 and the polarity is inverted.
    const double gain = sums.AB / sums.AA;
    const double left = sums.BB - gain * sums.AB; // the sum of (b - g a)^2
    const bool scaled = left <= sums.BB * ScaledCopyResidual;
    // A copy at unity gain with a few samples changed is not a scaled copy: its differences say
    // what it is.
    if (!scaled || gain == 0 || (gain > 0 && std::fabs(gain - 1) < UnityGain))
        return;
    result.GainDb = 20 * std::log10(std::fabs(gain));
    result.PolarityInverted = gain < 0;
}

} // namespace

TCompareResult CompareFiles(const std::string& pathA, const std::string& pathB,
                            const TCompareOptions& options) {
    TCompareResult result;
    result.PathA = pathA;
    result.PathB = pathB;
    const auto a = OpenComparedFile(pathA);
    const auto b = OpenComparedFile(pathB);
    // A is checked first, so its reason is the one reported when both fail.
    for (const TComparedFile* side : {a.get(), b.get()})
        if (!side->Unreadable.empty()) {
            result.Unreadable = side->Unreadable;
            result.UnreadablePath = side->Path;
            return result;
        }
    const TAudioFacts& factsA = a->File.Facts;
    const TAudioFacts& factsB = b->File.Facts;
    for (const std::string& problem : factsA.Problems)
        result.Notes.push_back("A: " + problem);
    for (const std::string& problem : factsB.Problems)
        result.Notes.push_back("B: " + problem);
    result.RateA = factsA.Format.SampleRate;
    result.RateB = factsB.Format.SampleRate;
    result.ChannelsA = a->Samples->Channels();
    result.ChannelsB = b->Samples->Channels();
    result.FramesA = a->Samples->Frames();
    result.FramesB = b->Samples->Frames();
    result.Chunks = ChunkDifferences(a->File, b->File);
    result.Metadata = MetadataDifferences(*a, *b);

    const bool sameRate = result.RateA == result.RateB;
    const std::string rates = "The rates differ (" + std::to_string(result.RateA) + " Hz and " +
                              std::to_string(result.RateB) + " Hz): ";
    if (!sameRate && options.Offset)
        result.Notes.push_back(rates + "the values are compared frame by frame as asked; the "
                                       "audio is not the same, whatever they are.");
    // Returns before ValuesCompared is set; every frame counts as only in its own file.
    if (!sameRate && !options.Offset) {
        result.Notes.push_back(
            rates + "the values are not compared; --offset 0 compares them frame by frame.");
        result.FramesOnlyInA = result.FramesA;
        result.FramesOnlyInB = result.FramesB;
        return result;
    }
    if (result.ChannelsA != result.ChannelsB)
        result.Notes.push_back(
            "The channels differ in number (" + std::to_string(result.ChannelsA) + " and " +
            std::to_string(result.ChannelsB) + "): the first " +
            std::to_string(std::min(result.ChannelsA, result.ChannelsB)) + " are compared.");
    if (result.FramesA == 0 && result.FramesB == 0)
        result.Notes.push_back("Neither file has any frames.");
    else if (result.FramesA == 0 || result.FramesB == 0)
        result.Notes.push_back(std::string(result.FramesA == 0 ? "A" : "B") + " has no frames.");

    result.ValuesCompared = true;
    bool aligned = true;
    if (options.Offset) {
        result.OffsetFrames = *options.Offset;
        result.OffsetSource = osGiven;
    } else if (!(options.MaxOffsetSeconds > 0)) {
        result.OffsetSource = osNone; // frame by frame, as asked
    } else {
        // The bound in seconds becomes frames at A's rate; the cap keeps the value within int64's
        // range before the conversion.
        const double most = options.MaxOffsetSeconds * result.RateA;
        const TOffsetFound found = SearchOffset(*a, *b, std::int64_t(std::min(most, 9.0e15)));
        result.OffsetFrames = found.Offset;
        result.OffsetSource = osSearched;
        aligned = found.Aligned;
    }
    Overlap(result);
    const int channels = std::min(result.ChannelsA, result.ChannelsB);
    // With a negative offset, A's first frames come before B starts. first is A's first frame that
    // B has, and the values run over the overlap from there.
    const std::uint64_t first = std::uint64_t(std::max<std::int64_t>(0, -result.OffsetFrames));
    TValueComparison values =
        CompareValues(*a, *b, result.OffsetFrames, first, result.OverlapFrames, channels);
    result.Channels = std::move(values.Channels);
    result.Regions = std::move(values.Regions);
    result.RegionCount = values.RegionCount;
    const bool differs = result.RegionCount > 0;
    if (!differs) {
        if (result.OverlapFrames > 0)
            result.GainDb = 0.0; // B is A where they overlap
    } else {
        FitGain(values.Gain, result);
        if (result.ChannelsA == result.ChannelsB) {
            const auto order = FindChannelOrder(*a, *b, result.OffsetFrames, first,
                                                result.OverlapFrames, channels);
            // A permutation is sorted only when it is the identity, so only a real reordering is
            // reported.
            if (order && !std::is_sorted(order->begin(), order->end())) {
                result.ChannelsSwapped = true;
                result.ChannelOrder = *order;
            }
        }
        // The note is added only when the values also differ.
        if (!aligned) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", options.MaxOffsetSeconds);
            result.Notes.push_back(std::string("No offset within ") + seconds +
                                   " s aligns B with A: the files are compared frame by frame.");
        }
    }
    result.SameAudio = sameRate && !differs && result.ChannelsA == result.ChannelsB &&
                       result.FramesOnlyInA == 0 && result.FramesOnlyInB == 0;
    return result;
}
