#include "compare/OffsetSearch.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <fftw3.h>

#include "compare/FrameValues.h"

namespace {

constexpr std::size_t ExcerptFrames = 65536; // a second or so at the usual rates
constexpr int Places = 16;                   // places of A looked at for the loudest excerpt
constexpr std::size_t Candidates = 8;        // offsets checked on the values
constexpr std::int64_t SamePeak = 16;        // offsets closer than this are one peak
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

void ReadMix(const TComparedFile& file, std::int64_t first, std::size_t count, double* out) {
    TFrameValues values(*file.Samples);
    values.Read(first, count);
    values.Mix(out);
}

// How little of y a scaled x leaves: 1 - r^2, 0 for a scaled copy, 1 for no relation.
double FitResidual(const std::vector<double>& x, const std::vector<double>& y) {
    double xx = 0, xy = 0, yy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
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

TOffsetFound SearchOffset(const TComparedFile& a, const TComparedFile& b, std::int64_t maxOffset) {
    const std::uint64_t framesA = a.Samples->Frames(), framesB = b.Samples->Frames();
    if (framesA == 0 || framesB == 0)
        return {};
    const std::size_t length = std::size_t(std::min<std::uint64_t>(ExcerptFrames, framesA));

    // The loudest of a few excerpts of A: silence aligns with anything.
    std::vector<double> excerpt(length), mix(length);
    std::int64_t start = 0;
    double loudest = 0;
    for (int k = 0; k < Places; ++k) {
        const std::int64_t at = std::int64_t((framesA - length) * std::uint64_t(k) / (Places - 1));
        ReadMix(a, at, length, mix.data());
        double energy = 0;
        for (double v : mix)
            energy += v * v;
        if (energy > loudest) {
            loudest = energy;
            start = at;
            excerpt = mix;
        }
        if (framesA == length)
            break;
    }
    if (!(loudest > 0))
        return {};
    if (SameValues(a, b, start, length))
        return {0, true};

    // Every offset k in -maxOffset..maxOffset: c(k) = sum over n of x(n) y(start + k + n), a
    // block of B at a time; each block of `size` frames gives size - length + 1 offsets.
    std::vector<std::pair<std::int64_t, double>> candidates = {{0, 0}};
    if (maxOffset > 0) {
        std::size_t size = 1;
        while (size < length)
            size *= 2;
        size *= 4;
        TTransforms fft(size);
        std::vector<std::complex<double>> excerptBins(size / 2 + 1);
        std::fill(fft.In(), fft.In() + size, 0.0);
        std::copy(excerpt.begin(), excerpt.end(), fft.In());
        fft.ToBins();
        std::copy(fft.Bins(), fft.Bins() + size / 2 + 1, excerptBins.begin());
        const std::int64_t step = std::int64_t(size - length + 1);
        std::vector<double> block(size), energy(size + 1);
        TPeaks peaks;
        for (std::int64_t from = start - maxOffset; from <= start + maxOffset; from += step) {
            ReadMix(b, from, size, block.data());
            energy[0] = 0;
            for (std::size_t i = 0; i < size; ++i)
                energy[i + 1] = energy[i] + block[i] * block[i];
            std::copy(block.begin(), block.end(), fft.In());
            fft.ToBins();
            std::complex<double>* bins = fft.Bins();
            for (std::size_t i = 0; i <= size / 2; ++i)
                bins[i] *= std::conj(excerptBins[i]);
            fft.FromBins();
            const std::int64_t last = std::min(step - 1, start + maxOffset - from);
            for (std::int64_t j = 0; j <= last; ++j) {
                const double e = energy[std::size_t(j) + length] - energy[std::size_t(j)];
                if (e >
                    loudest * 1e-12) // against B's level there, so loud passages of B do not win
                    peaks.Offer(from + j - start, std::fabs(fft.In()[j]) / std::sqrt(e));
            }
        }
        candidates.insert(candidates.end(), peaks.Kept.begin(), peaks.Kept.end());
    }

    // The candidate whose values follow A's excerpt best; nearer 0 on a tie.
    TOffsetFound found;
    double best = UnrelatedResidual;
    for (const auto& [offset, score] : candidates) {
        ReadMix(b, start + offset, length, mix.data());
        const double residual = FitResidual(excerpt, mix);
        if (residual < best ||
            (residual == best && found.Aligned && std::llabs(offset) < std::llabs(found.Offset))) {
            best = residual;
            found = {offset, true};
        }
    }
    return found;
}
