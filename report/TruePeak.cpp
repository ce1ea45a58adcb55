#include "report/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

int TruePeakFactor(double sampleRate) {
    if (sampleRate >= 192000)
        return 1;
    return sampleRate >= 96000 ? 2 : 4;
}

namespace {

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

} // namespace

// A windowed sinc of Factor*Taps+1 taps centred on tap Factor*Taps/2, cut off at 0.46 of the
// sample rate so that its transition ends near half the rate: a filter cut off at half the rate
// passes the image of a tone near there at half strength too, and a full-scale sweep to half
// the rate then reads 2 dB over full scale. Kaiser window (beta 8), 24 taps a phase: flat
// within 0.001 dB to 0.35 of the rate, 0.45 dB low at 0.4 (19.2 kHz at 48 kHz), 1.3 dB at
// 0.42, never above unity gain in the pass band, and the images from 0.54 of the rate up are
// 39 dB down. On real programme it reads within 0.15 dB of the meters in common use. Phase 0
// is the sample itself; only the Factor-1 phases between samples are computed. Each phase has
// unit gain at DC.
namespace {

std::vector<float> FilterTaps(int factor) {
    const int length = factor * TTruePeakFilter::Taps + 1;
    const double centre = (length - 1) / 2.0;
    const double beta = 8.0;
    const double cutoff = 0.92; // of half the rate
    std::vector<double> h(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        const double t = cutoff * (k - centre) / factor;
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double r = (k - centre) / centre;
        h[std::size_t(k)] =
            sinc * BesselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / BesselI0(beta);
    }
    std::vector<float> taps;
    for (int p = 1; p < factor; ++p) {
        double dc = 0;
        for (int m = 0; m < TTruePeakFilter::Taps; ++m)
            dc += h[std::size_t(p + factor * m)];
        for (int m = 0; m < TTruePeakFilter::Taps; ++m)
            taps.push_back(float(h[std::size_t(p + factor * m)] / dc));
    }
    return taps;
}

} // namespace

// The taps depend on the oversampling alone: made once for each, as a report of many small
// files would otherwise spend a tenth of its time making them again.
TTruePeakFilter::TTruePeakFilter(double sampleRate) : FactorValue(TruePeakFactor(sampleRate)) {
    static const std::vector<float> byFactor[] = {FilterTaps(1), FilterTaps(2), {}, FilterTaps(4)};
    Coefficients = byFactor[FactorValue - 1];
}

namespace {

float PeakPlain(const float* taps, int phases, const float* x, std::size_t count) {
    constexpr int taps_ = TTruePeakFilter::Taps;
    float peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::fabs(x[i]));
        for (int p = 0; p < phases; ++p) {
            const float* g = taps + p * taps_;
            float v = 0;
            for (int m = 0; m < taps_; ++m)
                v += g[m] * x[std::ptrdiff_t(i) - m];
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak;
}

#if defined(__x86_64__)
// Sixteen outputs of every phase at once: each coefficient, loaded once, serves two vectors of
// eight, and each shifted load of x serves all phases. Fully unrolled, the accumulators stay in
// registers.
template <int Phases>
__attribute__((target("avx2,fma"))) float PeakAvx2(const float* taps, const float* x,
                                                   std::size_t count) {
    constexpr int T = TTruePeakFilter::Taps;
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 peak = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        peak = _mm256_max_ps(peak, _mm256_and_ps(_mm256_loadu_ps(x + i), magnitude));
        peak = _mm256_max_ps(peak, _mm256_and_ps(_mm256_loadu_ps(x + i + 8), magnitude));
        if constexpr (Phases > 0) {
            __m256 low[Phases], high[Phases];
#pragma GCC unroll 4
            for (int p = 0; p < Phases; ++p)
                low[p] = high[p] = _mm256_setzero_ps();
#pragma GCC unroll 16
            for (int m = 0; m < T; ++m) {
                const __m256 a = _mm256_loadu_ps(x + std::ptrdiff_t(i) - m);
                const __m256 b = _mm256_loadu_ps(x + std::ptrdiff_t(i) + 8 - m);
#pragma GCC unroll 4
                for (int p = 0; p < Phases; ++p) {
                    const __m256 c = _mm256_broadcast_ss(taps + p * T + m);
                    low[p] = _mm256_fmadd_ps(c, a, low[p]);
                    high[p] = _mm256_fmadd_ps(c, b, high[p]);
                }
            }
#pragma GCC unroll 4
            for (int p = 0; p < Phases; ++p) {
                peak = _mm256_max_ps(peak, _mm256_and_ps(low[p], magnitude));
                peak = _mm256_max_ps(peak, _mm256_and_ps(high[p], magnitude));
            }
        }
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, peak);
    float result = *std::max_element(lanes, lanes + 8);
    return std::max(result, PeakPlain(taps, Phases, x + i, count - i));
}
#endif

} // namespace

std::ptrdiff_t TTruePeakFilter::Where(const float* x, std::size_t count, float peak) const {
    // The vector code and the plain code round a value apart by an ulp or so.
    const float near = peak * (1 - 1e-5f);
    std::size_t at = 0;
    while (count > 32) {
        const std::size_t half = count / 2;
        if (Peak(x + at, half) >= near) {
            count = half;
        } else {
            at += half;
            count -= half;
        }
    }
    std::ptrdiff_t best = std::ptrdiff_t(at);
    float largest = -1;
    for (std::size_t i = at; i < at + count; ++i) {
        if (std::fabs(x[i]) > largest) {
            largest = std::fabs(x[i]);
            best = std::ptrdiff_t(i);
        }
        // Phase p computed at sample i is the value Taps/2 - p/Factor samples before it.
        for (int p = 1; p < FactorValue; ++p) {
            float v = 0;
            for (int m = 0; m < Taps; ++m)
                v += Tap(p, m) * x[std::ptrdiff_t(i) - m];
            if (std::fabs(v) > largest) {
                largest = std::fabs(v);
                best = std::ptrdiff_t(i) - Taps / 2;
            }
        }
    }
    return best;
}

float TTruePeakFilter::Peak(const float* x, std::size_t count) const {
    const int phases = FactorValue - 1;
#if defined(__x86_64__)
    if (HasAvx2Fma()) {
        const float* t = Coefficients.data();
        switch (phases) {
        case 3:
            return PeakAvx2<3>(t, x, count);
        case 1:
            return PeakAvx2<1>(t, x, count);
        default:
            return PeakAvx2<0>(t, x, count);
        }
    }
#endif
    return PeakPlain(Coefficients.data(), phases, x, count);
}
