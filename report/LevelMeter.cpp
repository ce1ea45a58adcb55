/*
 * Measures each channel's levels in parts: each TLevelPart is fed blocks of one range of frames
 * and keeps extremes, sums, squares, an OR of integer values, first and last non-zero frames, NaN,
 * infinity and over counts, and runs at a limit. A run touching a part's first or last frame is
 * kept aside, since it may go on in a neighbouring part. End walks the parts in the order given,
 * joins such runs across their edges, adds up the rest and turns the totals into decibels, DC
 * offset, crest factor, silence and bits in use. Parts hold a reference to the meter's Format,
 * which Begin sets.
 */
#include "report/LevelMeter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "wave/SpeakerPositions.h"

namespace {

constexpr double MinusInfinity = -std::numeric_limits<double>::infinity();

// A run at a limit as one part saw it.
struct TRun {
    std::uint64_t First = 0, Length = 0;
    bool High = true;
};

// What one part saw of one channel.
struct TChannelPart {
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    double Sum = 0, SumOfSquares = 0; // floats, and integers wider than 24 bits
    std::int64_t IntSum = 0;
    // A 24-bit square is at most 2^46, so 64 bits would hold the sum of only about 2^17 of them;
    // 128 bits holds far more.
    unsigned __int128 IntSquares = 0;                   // integers of up to 24 bits: exact
    std::uint64_t Counted = 0;                          // finite values summed
    // Its trailing zero bits are low bits no value ever set, which End turns into the bits in use.
    std::uint32_t Bits = 0;                             // every integer value ORed
    std::optional<std::uint64_t> FirstSound, LastSound; // frames of the first and last non-zero
    std::uint64_t NaN = 0, Inf = 0, Overs = 0;
    std::optional<std::uint64_t> FirstNaN, FirstInf, FirstOver;
    // Runs: the one that started at the part's first frame and ended inside it, the one still
    // going at its end, and those in between (counted; the first ones kept as places).
    std::optional<TRun> Lead, Open;
    // Only runs at least the clip run length long are counted here; shorter inner runs are
    // dropped.
    std::uint64_t InnerRuns = 0, InnerSamples = 0;
    std::vector<TRun> InnerKept;
};

class TLevelPart : public TListenerPart {
  public:
    TLevelPart(const TPassFormat& format, std::uint64_t first, std::uint64_t clipRunLength)
        : Channels(std::size_t(format.Format.Channels)), PartFirst(first), Format(format),
          RunLength(clipRunLength) {}

    // Integer blocks come as one int32 array per channel, other blocks as doubles.
    void Frames(const TAudioBlock& block) override {
        for (int c = 0; c < block.Channels; ++c) {
            TChannelPart& part = Channels[std::size_t(c)];
            if (block.Ints)
                Integers(part, block.Ints[c], block.FirstFrame, block.Frames);
            else
                Doubles(part, block.Doubles[c], block.FirstFrame, block.Frames);
        }
    }

    std::vector<TChannelPart> Channels;
    std::uint64_t PartFirst;

  private:
    // Extends the open run when the sample is at the same limit on the very next frame; otherwise
    // the open run closes and a one-sample run starts. High at frames 10 and 11, then low at 12,
    // closes {10, 2, high} and opens {12, 1, low}.
    void AtLimit(TChannelPart& part, std::uint64_t frame, bool high) {
        if (part.Open && part.Open->High == high && part.Open->First + part.Open->Length == frame) {
            ++part.Open->Length;
            return;
        }
        CloseRun(part);
        part.Open = TRun{frame, 1, high};
    }
    // A run that began at the part's first frame becomes Lead whatever its length, because the
    // part before may hold its start; other runs count only when at least RunLength long, and only
    // the first MaxRunsKept are kept as places.
    void CloseRun(TChannelPart& part) {
        if (!part.Open)
            return;
        const TRun run = *part.Open;
        part.Open.reset();
        if (run.First == PartFirst) {
            part.Lead = run;
        } else if (run.Length >= RunLength) {
            ++part.InnerRuns;
            part.InnerSamples += run.Length;
            if (part.InnerKept.size() < TLevels::MaxRunsKept)
                part.InnerKept.push_back(run);
        }
    }
    // A run is broken by the first sample after it that is not at its limit.
    void Broken(TChannelPart& part, std::uint64_t frame) {
        // An open run that does not end just before `frame` stays open.
        if (part.Open && part.Open->First + part.Open->Length == frame)
            CloseRun(part);
    }

    // The first loop keeps block-local extremes, sums, the OR and a count of samples at either
    // limit, merged into the part once; the second loop walks the block for runs only when needed.
    void Integers(TChannelPart& part, const std::int32_t* values, std::uint64_t first,
                  std::size_t count) {
        const std::int32_t high = std::int32_t(Format.MaxValue),
                           low = std::int32_t(Format.MinValue);
        std::int32_t lo = std::numeric_limits<std::int32_t>::max();
        std::int32_t hi = std::numeric_limits<std::int32_t>::min();
        std::int64_t sum = 0;
        std::uint32_t bits = 0;
        // Squares of values of up to 24 bits go into an exact integer, wider ones into a double.
        const bool exactSquares = Format.ValueBits <= 24;
        std::int64_t squares = 0;
        double wideSquares = 0;
        std::size_t limits = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t v = values[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            bits |= std::uint32_t(v);
            // Each comparison adds 0 or 1.
            limits += (v == high) | (v == low);
            if (exactSquares)
                squares += std::int64_t(v) * v;
            else
                wideSquares += double(v) * double(v);
        }
        // An empty block returns before its sentinel extremes could reach Min and Max.
        if (count == 0)
            return;
        part.Min = std::min(part.Min, double(lo));
        part.Max = std::max(part.Max, double(hi));
        part.IntSum += sum;
        part.IntSquares += static_cast<unsigned __int128>(squares);
        part.SumOfSquares += wideSquares;
        part.Counted += count;
        part.Bits |= bits;
        // A non-zero OR means some value is non-zero, so both scans stop inside the block: for 0,
        // 0, 5, 0, -3, 0, a is 2 and b is 4.
        if (bits != 0) {
            std::size_t a = 0;
            while (values[a] == 0)
                ++a;
            std::size_t b = count - 1;
            while (values[b] == 0)
                --b;
            if (!part.FirstSound)
                part.FirstSound = first + a;
            part.LastSound = first + b;
        }
        // Runs only where a limit was met, and where a run may go on from the block before.
        if (limits == 0 && !part.Open)
            return;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t v = values[i];
            if (v == high || v == low)
                AtLimit(part, first + i, v == high);
            else if (part.Open)
                Broken(part, first + i);
            // With no limit in the block, the loop only has to reach the sample that breaks the
            // run carried in, then stops.
            if (limits == 0 && !part.Open)
                break;
        }
    }

    // A NaN is counted, breaks a run and is left out of everything else; infinities count toward
    // the extremes and runs but not the sums, which take finite values only.
    void Doubles(TChannelPart& part, const double* values, std::uint64_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const double v = values[i];
            if (std::isnan(v)) {
                if (part.NaN++ == 0)
                    part.FirstNaN = first + i;
                Broken(part, first + i);
                continue;
            }
            if (std::isinf(v) && part.Inf++ == 0)
                part.FirstInf = first + i;
            part.Min = std::min(part.Min, v);
            part.Max = std::max(part.Max, v);
            if (v != 0) {
                if (!part.FirstSound)
                    part.FirstSound = first + i;
                part.LastSound = first + i;
            }
            // For float data ±1.0 is the limit: 1.0 starts or extends a run but is no over, 1.5 is
            // both, and -1.2 is a low run sample and an over.
            if (Format.Float) {
                if (std::fabs(v) > 1.0 && part.Overs++ == 0)
                    part.FirstOver = first + i;
                if (std::fabs(v) >= 1.0)
                    AtLimit(part, first + i, v > 0);
                else
                    Broken(part, first + i);
            } else if (v >= Format.MaxValue || v <= Format.MinValue) {
                // Otherwise the format's own MaxValue and MinValue are the limits, whether met or
                // passed.
                AtLimit(part, first + i, v >= Format.MaxValue);
            } else {
                Broken(part, first + i);
            }
            if (std::isfinite(v)) {
                part.Sum += v;
                part.SumOfSquares += v * v;
                ++part.Counted;
            }
        }
    }

    const TPassFormat& Format;
    std::uint64_t RunLength;
};

// A ratio of 0.5 gives about -6.02 dB; 0 or less gives minus infinity.
double Decibels(double ratio) {
    return ratio > 0 ? 20 * std::log10(ratio) : MinusInfinity;
}

} // namespace

// A length of 0 becomes 1, so a single sample at a limit is a run.
TLevelMeter::TLevelMeter(std::uint64_t clipRunLength)
    : ClipRunLength(std::max<std::uint64_t>(1, clipRunLength)) {}

// Levels is cleared so a second pass starts afresh; parts made afterwards read Format by
// reference.
void TLevelMeter::Begin(const TPassFormat& format) {
    Format = format;
    Levels = {};
}

std::unique_ptr<TListenerPart> TLevelMeter::Part(std::uint64_t first, std::uint64_t) {
    return std::make_unique<TLevelPart>(Format, first, ClipRunLength);
}

// Edge runs are joined in the order the parts are given, so a run carried out of one part goes on
// into the next one in the vector.
void TLevelMeter::End(std::vector<std::unique_ptr<TListenerPart>> parts) {
    const std::size_t channels = Format.Format.Channels;
    Levels.Channels.assign(channels, {});
    std::vector<std::vector<TClipRun>> runs(channels);
    for (std::size_t c = 0; c < channels; ++c) {
        TChannelLevels& out = Levels.Channels[c];
        out.Name = MaskedChannelName(int(c), Format.Format.ChannelMask);
        TChannelPart all;
        std::optional<TRun> carried; // a run going on across the parts' edges
        // Counts a finished run only when it is long enough, and keeps the first MaxRunsKept of
        // each channel.
        const auto emit = [&](const TRun& run) {
            if (run.Length < ClipRunLength)
                return;
            ++out.ClippedRuns;
            out.ClippedSamples += run.Length;
            if (runs[c].size() < TLevels::MaxRunsKept)
                runs[c].push_back({int(c), run.First, run.Length, run.High});
        };
        for (const auto& base : parts) {
            const auto& part = static_cast<const TLevelPart&>(*base);
            const TChannelPart& p = part.Channels[c];
            all.Min = std::min(all.Min, p.Min);
            all.Max = std::max(all.Max, p.Max);
            all.Sum += p.Sum;
            all.SumOfSquares += p.SumOfSquares;
            all.IntSum += p.IntSum;
            all.IntSquares += p.IntSquares;
            all.Counted += p.Counted;
            all.Bits |= p.Bits;
            all.NaN += p.NaN;
            all.Inf += p.Inf;
            all.Overs += p.Overs;
            // The first part that saw one supplies each first place.
            for (auto [at, seen] :
                 {std::pair{&all.FirstNaN, p.FirstNaN}, std::pair{&all.FirstInf, p.FirstInf},
                  std::pair{&all.FirstOver, p.FirstOver}})
                if (!*at)
                    *at = seen;
            if (!all.FirstSound)
                all.FirstSound = p.FirstSound;
            // Each later part with sound moves the last sound on.
            if (p.LastSound)
                all.LastSound = p.LastSound;
            // The run at the part's start continues the carried one when it is at the same
            // limit; a run open from the part's first frame to its last covers the part.
            std::optional<TRun> lead = p.Lead;
            std::optional<TRun> open = p.Open;
            // A run open from the part's first frame spans the whole part: it is handled as the
            // lead, and the part leaves no separate open run.
            if (open && open->First == part.PartFirst) {
                lead = open;
                open.reset();
            }
            // With a run length of 3, a high run open on frames 98-99 and a high lead on 100-101
            // make one 4-frame run from 98, emitted now unless the lead spans the whole part, when
            // it stays carried into the next.
            if (carried && lead && lead->High == carried->High) {
                carried->Length += lead->Length;
                lead.reset();
                if (!p.Open || p.Open->First != part.PartFirst) {
                    emit(*carried);
                    carried.reset();
                }
            } else {
                // A different limit, or nothing carried, ends the carried run; a lead spanning the
                // part becomes the new carried run, and any other lead is complete.
                if (carried)
                    emit(*carried);
                carried.reset();
                if (lead) {
                    if (p.Open && p.Open->First == part.PartFirst)
                        carried = lead;
                    else
                        emit(*lead);
                }
            }
            // Inner runs were already filtered by length in the part.
            out.ClippedRuns += p.InnerRuns;
            out.ClippedSamples += p.InnerSamples;
            for (const TRun& run : p.InnerKept)
                if (runs[c].size() < TLevels::MaxRunsKept)
                    runs[c].push_back({int(c), run.First, run.Length, run.High});
            // The run open at the part's end may continue in the next part.
            if (open) {
                if (carried)
                    emit(*carried);
                carried = open;
            }
        }
        // The last part's open run ends with the pass.
        if (carried)
            emit(*carried);
        // Inner runs were appended before the edge runs of the same part, so the list is sorted by
        // frame.
        std::sort(runs[c].begin(), runs[c].end(),
                  [](const TClipRun& a, const TClipRun& b) { return a.First < b.First; });

        const double full = Format.FullScale;
        // Integer formats up to 32 bits use the integer sums; SumOfSquares then holds only squares
        // of values wider than 24 bits and IntSquares only those of 24 bits or less, so adding
        // both gives the total.
        const bool ints = !Format.Float && Format.ValueBits <= 32;
        double mean = 0, meanSquare = 0;
        if (all.Counted) {
            const double n = double(all.Counted);
            if (ints) {
                mean = double(all.IntSum) / n;
                meanSquare = (double(all.IntSquares) + all.SumOfSquares) / n;
            } else {
                mean = all.Sum / n;
                meanSquare = all.SumOfSquares / n;
            }
        }
        // Min is above Max only when no value was seen, as with no frames or only NaN.
        const bool any = all.Min <= all.Max;
        out.Min = any ? all.Min : 0;
        out.Max = any ? all.Max : 0;
        // With full scale 32768, a Min of -32768 gives a peak of 1.0, that is 0 dBFS.
        const double peak = std::max(std::fabs(out.Min), std::fabs(out.Max)) / full;
        const double rms = std::sqrt(meanSquare) / full;
        out.PeakDbfs = Decibels(peak);
        out.RmsDbfs = Decibels(rms);
        out.DcOffset = mean / full;
        // Silence gives an rms of 0 and a crest of 0 rather than a division by zero.
        out.Crest = rms > 0 ? peak / rms : 0;
        const std::uint64_t frames = Format.Frames;
        // With 1000 frames and sound from frame 5 to 989, the head is 5 frames and the tail 10;
        // with no sound both are all 1000.
        out.SilenceHeadFrames = all.FirstSound ? *all.FirstSound : frames;
        out.SilenceTailFrames = all.LastSound ? frames - 1 - *all.LastSound : frames;
        if (ints)
            out.BitsInUse = all.Bits == 0 ? 0 : Format.ValueBits - std::countr_zero(all.Bits);
        out.NaN = all.NaN;
        out.Inf = all.Inf;
        out.Overs = all.Overs;
        out.FirstNaN = all.FirstNaN;
        out.FirstInf = all.FirstInf;
        out.FirstOver = all.FirstOver;
    }
    // Every channel's runs in the order of their frames.
    Levels.Runs.clear();
    // Channels are appended in order and the stable sort keeps that order within a frame, so the
    // cut keeps the earliest frames.
    for (const auto& list : runs)
        Levels.Runs.insert(Levels.Runs.end(), list.begin(), list.end());
    std::stable_sort(Levels.Runs.begin(), Levels.Runs.end(),
                     [](const TClipRun& a, const TClipRun& b) { return a.First < b.First; });
    if (Levels.Runs.size() > TLevels::MaxRunsKept)
        Levels.Runs.resize(TLevels::MaxRunsKept);
}
