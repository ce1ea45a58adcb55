// The waveform summary for web players as a user makes it, `riffdump --peaks OUT.dat
// --samples-per-pixel 256 FILE` as a whole process, against `md5sum FILE` in the same run, on
// an hour of 48 kHz 16-bit stereo (691 MB of data) in the page cache.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchWaveFile.h"
#include "bench/WholeProcess.h"

namespace {

constexpr std::uint64_t HourFrames = 48000ull * 3600ull;

void BM_Baseline_Md5sumHour(benchmark::State& state) {
    const std::string file = BigFile(HourFrames, 16, false);
    WarmUp(file);
    for (auto _ : state)
        RunToEnd({"/usr/bin/md5sum", file}, "/dev/null");
}

void BM_PeaksHour(benchmark::State& state) {
    const std::string file = BigFile(HourFrames, 16, false);
    const std::string out =
        (std::filesystem::temp_directory_path() / "riffscope-bench-peaks.dat").string();
    WarmUp(file);
    std::uint64_t peak = 0;
    for (auto _ : state)
        peak = std::max(
            peak, RunToEnd({RIFFDUMP_PATH, "--peaks", out, "--samples-per-pixel", "256", file}));
    state.counters["peak_anon_MiB"] = double(peak) / 1024;
    state.counters["summary_MiB"] = double(std::filesystem::file_size(out)) / (1 << 20);
    std::filesystem::remove(out);
}

} // namespace

BENCHMARK(BM_Baseline_Md5sumHour)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PeaksHour)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
