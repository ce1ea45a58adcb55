#include "compare/OffsetSearch.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <fftw3.h>

#include "compare/FrameValues.h"

namespace {

constexpr std::size_t ExcerptFrames = 65536; // a second or so at the usual rates
constexpr int Places = 16;                   // places of A looked at for the loudest excerpt
constexpr std::size_t ExcerptsTried = 3;     // the loudest places searched from, in turn
constexpr std::size_t Candidates = 8;        // offsets checked on the values
constexpr std::int64_t SamePeak = 4;         // coarse offsets closer than this are one peak
constexpr std::int64_t Decimation = 8;       // frames to a value of the coarse correlation
// 1 - r^2 above this (r the correlation of the two excerpts): the files do not align.
constexpr double UnrelatedResidual = 0.5;

// FFTW's planner is not safe from several threads at once (files are compared in parallel).
std::mutex PlanLock;

struct TFftwFree {
    void operator()(void* p) const { fftw_free(p); }
};

class TTransforms {
  public:
    explicit TTransforms(std::size_t size) : Size(size) {
        Real.reset(fftw_alloc_real(size));
        Spectrum.reset(fftw_alloc_complex(size / 2 + 1));
        if (!Real || !Spectrum)
            throw std::bad_alloc();
        std::lock_guard hold(PlanLock);
        Forward = fftw_plan_dft_r2c_1d(int(size), Real.get(), Spectrum.get(), FFTW_ESTIMATE);
        Backward = fftw_plan_dft_c2r_1d(int(size), Spectrum.get(), Real.get(), FFTW_ESTIMATE);
    }
    ~TTransforms() {
        std::lock_guard hold(PlanLock);
        fftw_destroy_plan(Forward);
        fftw_destroy_plan(Backward);
    }
    TTransforms(const TTransforms&) = delete;
    TTransforms& operator=(const TTransforms&) = delete;

    double* In() { return Real.get(); }
    std::complex<double>* Bins() { return reinterpret_cast<std::complex<double>*>(Spectrum.get()); }
    void ToBins() { fftw_execute(Forward); }
    void FromBins() { fftw_execute(Backward); }
    std::size_t Size;

  private:
    std::unique_ptr<double, TFftwFree> Real;
    std::unique_ptr<fftw_complex, TFftwFree> Spectrum;
    fftw_plan Forward = nullptr, Backward = nullptr;
};

// A file whose first `Channels` channels are mixed for aligning: the channels both files have,
// so that a mono B aligns with the left channel of a stereo A.
struct TMixed {
    const TComparedFile& File;
    int Channels;
};

// The mix of frames first..first+count-1, a part at a time, so that memory stays bounded
// whatever the channels.
void ReadMix(const TMixed& file, std::int64_t first, std::size_t count, double* out) {
    TFrameValues values(*file.File.Samples);
    const std::size_t part = std::max<std::size_t>(
        1024, (std::size_t(1) << 18) / std::size_t(file.File.Samples->Channels()));
    for (std::size_t done = 0; done < count; done += part) {
        const std::size_t n = std::min(part, count - done);
        values.Read(first + std::int64_t(done), n);
        values.Mix(out + done, file.Channels);
    }
}

// How little of y a scaled x leaves: 1 - r^2, 0 for a scaled copy, 1 for no relation.
double FitResidual(const double* x, const double* y, std::size_t count) {
    double xx = 0, xy = 0, yy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        xx += x[i] * x[i];
        xy += x[i] * y[i];
        yy += y[i] * y[i];
    }
    if (!(xx > 0) || !(yy > 0))
        return 1;
    return std::max(0.0, 1 - xy / xx * (xy / yy));
}

// The strongest few peaks of the correlation, one offset per peak.
class TPeaks {
  public:
    void Offer(std::int64_t offset, double score) {
        for (auto& [at, best] : Kept)
            if (std::llabs(at - offset) < SamePeak) {
                if (score > best)
                    at = offset, best = score;
                return;
            }
        if (Kept.size() < Candidates) {
            Kept.emplace_back(offset, score);
            return;
        }
        auto weakest = std::min_element(Kept.begin(), Kept.end(),
                                        [](auto& l, auto& r) { return l.second < r.second; });
        if (score > weakest->second)
            *weakest = {offset, score};
    }
    std::vector<std::pair<std::int64_t, double>> Kept;
};

// Sums of `factor` values in a row: a coarse signal whose correlation peaks where the full
// one does, to within `factor` frames, for an eighth of the transforms' work.
std::vector<double> BoxSums(const double* values, std::size_t count, std::int64_t factor) {
    std::vector<double> sums(count / std::size_t(factor), 0.0);
    for (std::size_t i = 0; i < sums.size() * std::size_t(factor); ++i)
        sums[i / std::size_t(factor)] += values[i];
    return sums;
}

// The strongest peaks of the coarse correlation of A's excerpt (from frame `start`) with B, by
// coarse offset (in steps of `factor` frames) within -maxOffset..maxOffset frames. The
// correlation c(k) = sum over n of x(n) y(k + n) is taken a block of B at a time; a block of
// `size` coarse values gives size - length + 1 offsets.
std::vector<std::pair<std::int64_t, double>> CoarsePeaks(const TMixed& b,
                                                         const std::vector<double>& excerpt,
                                                         std::int64_t start, std::int64_t maxOffset,
                                                         std::int64_t factor) {
    const std::vector<double> x = BoxSums(excerpt.data(), excerpt.size(), factor);
    const std::size_t length = x.size();
    std::size_t size = 1;
    while (size < length)
        size *= 2;
    size *= 4;
    TTransforms fft(size);
    std::vector<std::complex<double>> excerptBins(size / 2 + 1);
    std::fill(fft.In(), fft.In() + size, 0.0);
    std::copy(x.begin(), x.end(), fft.In());
    fft.ToBins();
    std::copy(fft.Bins(), fft.Bins() + size / 2 + 1, excerptBins.begin());
    double loudness = 0;
    for (double v : x)
        loudness += v * v;

    const std::int64_t most = maxOffset / factor + 1;
    const std::int64_t step = std::int64_t(size - length + 1);
    std::vector<double> frames(size * std::size_t(factor)), energy(size + 1);
    TPeaks peaks;
    for (std::int64_t from = -most; from <= most; from += step) {
        ReadMix(b, start + from * factor, frames.size(), frames.data());
        const std::vector<double> y = BoxSums(frames.data(), frames.size(), factor);
        energy[0] = 0;
        for (std::size_t i = 0; i < size; ++i)
            energy[i + 1] = energy[i] + y[i] * y[i];
        std::copy(y.begin(), y.end(), fft.In());
        fft.ToBins();
        std::complex<double>* bins = fft.Bins();
        for (std::size_t i = 0; i <= size / 2; ++i)
            bins[i] *= std::conj(excerptBins[i]);
        fft.FromBins();
        const std::int64_t last = std::min(step - 1, most - from);
        for (std::int64_t j = 0; j <= last; ++j) {
            // Against B's level there, so that loud passages of B do not win for their level.
            const double e = energy[std::size_t(j) + length] - energy[std::size_t(j)];
            if (e > loudness * 1e-12)
                peaks.Offer(from + j, std::fabs(fft.In()[j]) / std::sqrt(e));
        }
    }
    return peaks.Kept;
}

// The offset within `reach` frames of `around` where B's values correlate best with A's
// excerpt, frame by frame.
std::int64_t FinePeak(const TMixed& b, const std::vector<double>& excerpt, std::int64_t start,
                      std::int64_t around, std::int64_t reach) {
    const std::size_t length = excerpt.size();
    std::vector<double> y(length + 2 * std::size_t(reach));
    ReadMix(b, start + around - reach, y.size(), y.data());
    std::int64_t best = around;
    double bestScore = -1;
    for (std::int64_t r = 0; r <= 2 * reach; ++r) {
        const double* window = y.data() + r;
        double dot = 0, energy = 0;
        for (std::size_t n = 0; n < length; ++n) {
            dot += excerpt[n] * window[n];
            energy += window[n] * window[n];
        }
        const double score = energy > 0 ? std::fabs(dot) / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = around - reach + r;
        }
    }
    return best;
}

bool SameValues(const TComparedFile& a, const TComparedFile& b, std::int64_t first,
                std::size_t count) {
    if (a.Samples->Channels() != b.Samples->Channels())
        return false;
    TFrameValues va(*a.Samples), vb(*b.Samples);
    va.Read(first, count);
    vb.Read(first, count);
    for (int c = 0; c < a.Samples->Channels(); ++c)
        if (!std::equal(va.Channel(c), va.Channel(c) + count, vb.Channel(c)))
            return false;
    return true;
}

} // namespace

namespace {

// Searches with A's excerpt from frame `start`: the candidate whose values follow it best over
// the frames B has there, nearer 0 on a tie.
TOffsetFound SearchFrom(const TMixed& b, const std::vector<double>& excerpt, std::int64_t start,
                        std::int64_t maxOffset) {
    const std::size_t length = excerpt.size();
    std::vector<std::pair<std::int64_t, double>> candidates = {{0, 0}};
    if (maxOffset > 0) {
        const std::int64_t factor = length >= 8 * 1024 ? Decimation : 1;
        for (const auto& [coarse, score] : CoarsePeaks(b, excerpt, start, maxOffset, factor))
            candidates.emplace_back(FinePeak(b, excerpt, start, coarse * factor, 2 * factor),
                                    score);
    }
    const std::int64_t framesB = std::int64_t(b.File.Samples->Frames());
    // Too few frames of B under the excerpt say nothing either way.
    const std::int64_t fewest = std::min<std::int64_t>(std::int64_t(length), framesB) / 4 + 1;
    TOffsetFound found;
    double best = UnrelatedResidual;
    std::vector<double> mix(length);
    for (const auto& [offset, score] : candidates) {
        const std::int64_t from = std::max<std::int64_t>(0, -(start + offset));
        const std::int64_t to =
            std::min<std::int64_t>(std::int64_t(length), framesB - (start + offset));
        if (to - from < fewest)
            continue;
        ReadMix(b, start + offset + from, std::size_t(to - from), mix.data());
        const double residual =
            FitResidual(excerpt.data() + from, mix.data(), std::size_t(to - from));
        if (residual < best ||
            (residual == best && found.Aligned && std::llabs(offset) < std::llabs(found.Offset))) {
            best = residual;
            found = {offset, true};
        }
    }
    return found;
}

} // namespace

TOffsetFound SearchOffset(const TComparedFile& a, const TComparedFile& b, std::int64_t maxOffset) {
    const std::uint64_t framesA = a.Samples->Frames(), framesB = b.Samples->Frames();
    if (framesA == 0 || framesB == 0)
        return {};
    const std::size_t length = std::size_t(std::min<std::uint64_t>(ExcerptFrames, framesA));

    // A few places of A, loudest first (silence aligns with anything); where the loudest lies
    // outside B (a B cut from A), the next may not.
    const int common = std::min(a.Samples->Channels(), b.Samples->Channels());
    const TMixed mixA{a, common}, mixB{b, common};
    std::vector<std::pair<double, std::int64_t>> places;
    std::vector<double> mix(length);
    for (int k = 0; k < Places; ++k) {
        const std::int64_t at = std::int64_t((framesA - length) * std::uint64_t(k) / (Places - 1));
        ReadMix(mixA, at, length, mix.data());
        double energy = 0;
        for (double v : mix)
            energy += v * v;
        if (energy > 0)
            places.emplace_back(energy, at);
        if (framesA == length)
            break;
    }
    std::sort(places.begin(), places.end(), std::greater<>());
    if (places.empty())
        return {};
    if (SameValues(a, b, places[0].second, length))
        return {0, true};
    for (std::size_t k = 0; k < std::min<std::size_t>(places.size(), ExcerptsTried); ++k) {
        const std::int64_t start = places[k].second;
        ReadMix(mixA, start, length, mix.data());
        const TOffsetFound found = SearchFrom(mixB, mix, start, maxOffset);
        if (found.Aligned)
            return found;
    }
    return {};
}
