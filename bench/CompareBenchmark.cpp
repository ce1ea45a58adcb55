// Two files compared as a user runs it, against baselines measured in the same run:
// - `riffdump --compare A B` on 100,000,000 frames of 24-bit stereo (600 MB) and its copy, as a
//   whole process, against `cmp A B` on the same pair; its peak anonymous memory is reported.
// - An hour of 48 kHz 16-bit stereo against the same hour 1.5 s later: the offset search alone,
//   and the whole comparison with the offset searched against the same with it given.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/BenchWaveFile.h"
#include "bench/WholeProcess.h"
#include "compare/CompareFiles.h"
#include "compare/ComparedFile.h"
#include "compare/OffsetSearch.h"

namespace {

constexpr std::uint64_t HourFrames = 3600ull * 48000;
constexpr std::uint64_t LeadFrames = 72000; // 1.5 s

// A copy of `name` beside it, made once.
std::string CopyOf(const std::string& name) {
    const std::string copy = name.substr(0, name.size() - 4) + "-copy.wav";
    if (!std::filesystem::exists(copy) ||
        std::filesystem::file_size(copy) != std::filesystem::file_size(name))
        std::filesystem::copy_file(name, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// An hour of 16-bit stereo noise at 48 kHz, after `lead` frames of other noise.
std::string HourFile(std::uint64_t lead) {
    const std::string name = (std::filesystem::temp_directory_path() /
                              ("riffscope-bench-compare-hour-" + std::to_string(lead) + ".wav"))
                                 .string();
    const std::uint64_t frames = lead + HourFrames;
    const TBytes header = TWaveBytes()
                              .Chunk("fmt ", TWaveBytes::Format(1, 2, 48000, 16))
                              .ChunkHeader("data", std::uint32_t(frames * 4))
                              .RiffSize(std::uint32_t(4 + 24 + 8 + frames * 4))
                              .Bytes();
    if (std::filesystem::exists(name) &&
        std::filesystem::file_size(name) == header.size() + frames * 4)
        return name;
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<std::int16_t> block(2 * 65536);
    std::uint32_t leadSeed = 777, seed = 12345;
    for (std::uint64_t done = 0; out && done < frames;) {
        const std::uint64_t count = std::min<std::uint64_t>(65536, frames - done);
        for (std::uint64_t i = 0; i < 2 * count; ++i) {
            std::uint32_t& s = done + i / 2 < lead ? leadSeed : seed;
            s = s * 1664525u + 1013904223u;
            block[i] = std::int16_t(s >> 16);
        }
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(count * 4));
        done += count;
    }
    out.close();
    if (!out) {
        std::remove(name.c_str());
        return {};
    }
    return name;
}

void BM_Baseline_Cmp24Bit(benchmark::State& state) {
    const std::string a = BigFile(Frames24, 24, false), b = CopyOf(a);
    WarmUp(a);
    WarmUp(b);
    for (auto _ : state)
        RunToEnd({"/usr/bin/cmp", a, b}, "/dev/null");
}

void BM_Compare24Bit(benchmark::State& state) {
    const std::string a = BigFile(Frames24, 24, false), b = CopyOf(a);
    WarmUp(a);
    WarmUp(b);
    std::uint64_t peak = 0;
    for (auto _ : state)
        peak = std::max(peak, RunToEnd({RIFFDUMP_PATH, "--compare", a, b}, "/dev/null"));
    state.counters["peak_anon_MiB"] = double(peak) / 1024;
}

void BM_OffsetSearchHour(benchmark::State& state) {
    const auto a = OpenComparedFile(HourFile(0));
    const auto b = OpenComparedFile(HourFile(LeadFrames));
    WarmUp(a->Path);
    WarmUp(b->Path);
    std::int64_t found = 0;
    for (auto _ : state)
        found = SearchOffset(*a, *b, 60 * 48000).Offset;
    state.counters["offset_found"] = double(found);
}

void CompareHour(benchmark::State& state, const TCompareOptions& options) {
    const std::string a = HourFile(0), b = HourFile(LeadFrames);
    WarmUp(a);
    WarmUp(b);
    for (auto _ : state) {
        const TCompareResult result = CompareFiles(a, b, options);
        benchmark::DoNotOptimize(result.OffsetFrames);
        if (result.OffsetFrames != std::int64_t(LeadFrames) || result.RegionCount != 0)
            state.SkipWithError("the offset was not found");
    }
}

void BM_Baseline_CompareHourOffsetGiven(benchmark::State& state) {
    CompareHour(state, {std::int64_t(LeadFrames), 60});
}

void BM_CompareHourOffsetSearched(benchmark::State& state) {
    CompareHour(state, {});
}

} // namespace

BENCHMARK(BM_Baseline_Cmp24Bit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Compare24Bit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OffsetSearchHour)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Baseline_CompareHourOffsetGiven)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_CompareHourOffsetSearched)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

BENCHMARK_MAIN();
