#include "peaks/PeaksListener.h"

#include <algorithm>
#include <limits>

namespace {

// The lowest and highest of `count` values, folded into `low` and `high`: a plain loop the
// compiler widens.
void FoldInts(const std::int32_t* __restrict values, std::size_t count, std::int32_t& low,
              std::int32_t& high) {
    std::int32_t lo = low, hi = high;
    for (std::size_t i = 0; i < count; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    low = lo;
    high = hi;
}

// The same for doubles; a NaN fails both comparisons and so is left out.
void FoldDoubles(const double* values, std::size_t count, double& low, double& high) {
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] < low)
            low = values[i];
        if (values[i] > high)
            high = values[i];
    }
}

} // namespace

// One part's blocks: the extremes of the block being filled, written out when it is full or
// when the part (the file) ends inside it.
class TPeaksListener::TPart : public TListenerPart {
  public:
    TPart(TPeaksListener& owner, std::uint64_t first, std::uint64_t frames)
        : Owner(owner), Block(first / owner.SamplesPerPixel), Left(frames),
          IntLows(std::size_t(owner.Summary.Channels)),
          IntHighs(std::size_t(owner.Summary.Channels)),
          DoubleLows(std::size_t(owner.Summary.Channels)),
          DoubleHighs(std::size_t(owner.Summary.Channels)) {
        Reset();
    }

    void Frames(const TAudioBlock& block) override {
        const bool split = Owner.SplitChannels;
        for (std::size_t at = 0; at < block.Frames;) {
            const std::size_t take = std::size_t(
                std::min<std::uint64_t>(block.Frames - at, Owner.SamplesPerPixel - Filled));
            for (int c = 0; c < block.Channels; ++c) {
                const std::size_t out = split ? std::size_t(c) : 0;
                if (block.Ints)
                    FoldInts(block.Ints[c] + at, take, IntLows[out], IntHighs[out]);
                else
                    FoldDoubles(block.Doubles[c] + at, take, DoubleLows[out], DoubleHighs[out]);
            }
            at += take;
            Filled += take;
            Left -= std::min<std::uint64_t>(Left, take);
            if (Filled == Owner.SamplesPerPixel || Left == 0)
                Flush(block.Ints != nullptr);
        }
    }

  private:
    void Reset() {
        std::fill(IntLows.begin(), IntLows.end(), std::numeric_limits<std::int32_t>::max());
        std::fill(IntHighs.begin(), IntHighs.end(), std::numeric_limits<std::int32_t>::min());
        std::fill(DoubleLows.begin(), DoubleLows.end(), std::numeric_limits<double>::infinity());
        std::fill(DoubleHighs.begin(), DoubleHighs.end(), -std::numeric_limits<double>::infinity());
        Filled = 0;
    }

    void Flush(bool ints) {
        TPeaksSummary& summary = Owner.Summary;
        const TPeaksScale& scale = *Owner.Scale;
        std::int16_t* out = summary.Values.data() + summary.At(Block, 0);
        for (std::size_t c = 0; c < IntLows.size(); ++c) {
            if (ints) {
                out[2 * c] = scale.OfInt(IntLows[c]);
                out[2 * c + 1] = scale.OfInt(IntHighs[c]);
            } else if (DoubleLows[c] <= DoubleHighs[c]) {
                out[2 * c] = scale.OfDouble(DoubleLows[c]);
                out[2 * c + 1] = scale.OfDouble(DoubleHighs[c]);
            } else {
                // A block of nothing but NaN: no level to show.
                out[2 * c] = 0;
                out[2 * c + 1] = 0;
            }
        }
        ++Block;
        Reset();
    }

    TPeaksListener& Owner;
    std::uint64_t Block;      // the block being filled
    std::uint64_t Left;       // frames of the part still to come
    std::uint64_t Filled = 0; // frames in the block so far
    std::vector<std::int32_t> IntLows, IntHighs;
    std::vector<double> DoubleLows, DoubleHighs;
};

TPeaksListener::TPeaksListener(std::uint32_t samplesPerPixel, int bits, bool splitChannels)
    : SamplesPerPixel(std::max<std::uint32_t>(1, samplesPerPixel)), Bits(bits),
      SplitChannels(splitChannels) {}

void TPeaksListener::Begin(const TPassFormat& format) {
    Scale.emplace(format.Float, format.ValueBits, Bits);
    Summary = TPeaksSummary::Sized(Bits, format.Format.SampleRate, SamplesPerPixel,
                                   SplitChannels ? int(format.Format.Channels) : 1, format.Frames);
}

std::unique_ptr<TListenerPart> TPeaksListener::Part(std::uint64_t first, std::uint64_t frames) {
    return std::make_unique<TPart>(*this, first, frames);
}

void TPeaksListener::End(std::vector<std::unique_ptr<TListenerPart>>) {}
