/*
 * Fills a summary for 16-bit integer files of one or two channels from the samples' block
 * extremes, working in parallel. The blocks are split into stretches, and worker threads take the
 * next stretch from an atomic counter. Each thread reads every channel's extremes for its stretch
 * into its own buffers and writes the scaled values into that stretch's blocks only, so no locking
 * is needed. The first exception is kept, the other threads stop, and it is rethrown after every
 * thread has joined.
 */
#include "peaks/PeaksFromExtremes.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "peaks/PeaksScale.h"

bool FitsBlockExtremes(const TAudioSamples& samples) {
    return !samples.IsFloat() && samples.BitsOfValues() == 16 && samples.Channels() >= 1 &&
           samples.Channels() <= 2;
}

void PeaksFromBlockExtremes(const TAudioSamples& samples, bool splitChannels, int threads,
                            TPeaksSummary& summary, std::uint64_t stretchFrames) {
    const int channels = samples.Channels();
    const std::uint64_t spp = summary.SamplesPerPixel;
    const TPeaksScale scale(false, 16, summary.Bits);
    if (channels == 2)
        samples.ExpectTogether(0, 1); // one pass over the bytes gives both channels

    // Stretches of blocks that any thread takes in turn, each in one pass over its bytes.
    const std::uint64_t frames = stretchFrames ? stretchFrames : std::uint64_t(1) << 24;
    // A stretch counts blocks, at least one. For example, spp 512 and 16 Mi frames give 32768
    // blocks a stretch, and 1,000,000 blocks take 31 stretches.
    const std::uint64_t stretch = std::max<std::uint64_t>(1, frames / spp);
    const std::uint64_t stretches = (summary.Length + stretch - 1) / stretch;
    std::atomic<std::uint64_t> next{0};
    const auto work = [&] {
        // These buffers belong to each thread. Channel c's values start at c * count, so the last,
        // shorter stretch is packed tightly too.
        std::vector<double> mins(std::size_t(stretch) * std::size_t(channels));
        std::vector<double> maxs(mins.size());
        // The atomic next++ hands each stretch to exactly one thread, and a thread stops once the
        // number it draws is past the last stretch.
        for (std::uint64_t s = next++; s < stretches; s = next++) {
            const std::uint64_t first = s * stretch;
            const std::uint64_t count = std::min(stretch, summary.Length - first);
            for (int c = 0; c < channels; ++c)
                samples.BlockExtremes(c, first * spp, spp, count,
                                      mins.data() + std::size_t(c) * count,
                                      maxs.data() + std::size_t(c) * count);
            for (std::uint64_t b = 0; b < count; ++b) {
                std::int16_t* out = summary.Values.data() + summary.At(first + b, 0);
                if (splitChannels) {
                    for (int c = 0; c < channels; ++c) {
                        const std::size_t at = std::size_t(c) * count + std::size_t(b);
                        out[2 * c] = scale.OfInt(std::int64_t(mins[at]));
                        out[2 * c + 1] = scale.OfInt(std::int64_t(maxs[at]));
                    }
                } else {
                    // Without split, the one channel written holds the lowest of all channels'
                    // minima and the highest of their maxima.
                    double low = mins[b], high = maxs[b];
                    for (int c = 1; c < channels; ++c) {
                        low = std::min(low, mins[std::size_t(c) * count + std::size_t(b)]);
                        high = std::max(high, maxs[std::size_t(c) * count + std::size_t(b)]);
                    }
                    out[0] = scale.OfInt(std::int64_t(low));
                    out[1] = scale.OfInt(std::int64_t(high));
                }
            }
        }
    };

    // A small file is done sooner on one thread than a thread is started.
    const bool small = samples.Frames() * std::uint64_t(channels) < (std::uint64_t(1) << 20);
    const int wanted =
        threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    // Helpers do not include the calling thread, and there are never more of them than stretches.
    const int helpers =
        small ? 0 : int(std::min<std::uint64_t>(std::uint64_t(wanted - 1), stretches));
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            std::lock_guard hold(failureLock);
            if (!failure)
                failure = std::current_exception();
            // Once next is set to stretches, every thread draws a number past the end on its next
            // take and stops.
            next = stretches; // the others stop at their next stretch
        }
    };
    std::vector<std::thread> running;
    try {
        for (int t = 0; t < helpers; ++t)
            running.emplace_back(guarded);
    } catch (...) {
        // No more threads could be started: the ones there (or this one alone) do the work.
    }
    // The calling thread works too, and all threads are joined before a failure is rethrown, so
    // none is still writing into the summary.
    guarded();
    for (std::thread& thread : running)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
