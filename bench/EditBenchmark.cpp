// riffdump's edits of a 600 MB file as whole processes, each against a baseline in the same
// run, the file in the page cache for both:
// - an in-place edit (a bext field, room before the audio) against the same edit of a 6 MB
//   file: only the header region is read and written, so the size must not matter;
// - a rewrite (no room: a bext chunk added, then removed), its read-back check and sync
//   included, against `cp` of the file and `sync` of the copy;
// - --embed-md5 (into the room, the MD5 chunk taken out beforehand, untimed) against md5sum.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include "bench/WholeProcess.h"
#include "wave/WaveBytes.h"

namespace {

// A file of `frames` 16-bit stereo frames, with `room` bytes of JUNK before the audio (none:
// no JUNK chunk), written afresh for each run.
std::string EditFile(const std::string& tag, std::uint64_t frames, std::uint32_t room) {
    const std::string name =
        (std::filesystem::temp_directory_path() / ("riffscope-edit-bench-" + tag + ".wav"))
            .string();
    TWaveBytes head;
    head.Chunk("fmt ", TWaveBytes::Format());
    if (room > 0)
        head.Chunk("JUNK", TBytes(room, 0));
    head.ChunkHeader("data", std::uint32_t(frames * 4));
    TBytes header = head.Bytes();
    const std::uint64_t riff = header.size() - 8 + frames * 4;
    for (int i = 0; i < 4; ++i)
        header[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (out == nullptr)
        return {};
    std::fwrite(header.data(), 1, header.size(), out);
    std::vector<std::int16_t> block(2 * 65536);
    std::uint32_t seed = 777;
    for (std::uint64_t done = 0; done < frames;) {
        const std::uint64_t count = std::min<std::uint64_t>(65536, frames - done);
        for (std::size_t i = 0; i < 2 * count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            block[i] = std::int16_t(seed >> 16);
        }
        std::fwrite(block.data(), 4, count, out);
        done += count;
    }
    std::fflush(out);
    fsync(fileno(out)); // written through, so that no edit's sync has to write it
    std::fclose(out);
    return name;
}

// The processor time of the processes run so far (user and system), in milliseconds: on a
// machine shared with others it says what the wall time cannot.
double ChildCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Counts the processor time of the processes a benchmark's timed part runs.
struct TCpuCounter {
    benchmark::State& State;
    double Start = ChildCpuMs();
    ~TCpuCounter() {
        State.counters["child_cpu_ms"] =
            benchmark::Counter(ChildCpuMs() - Start, benchmark::Counter::kAvgIterations);
    }
};

constexpr std::uint64_t BigFrames = 150'000'000; // 600 MB
constexpr std::uint64_t SmallFrames = 1'500'000; // 6 MB

void InPlace(benchmark::State& state, std::uint64_t frames) {
    const std::string file = EditFile("in-place-" + std::to_string(frames), frames, 4096);
    WarmUp(file);
    int take = 0;
    const TCpuCounter cpu{state};
    for (auto _ : state)
        RunToEnd({RIFFDUMP_PATH, "--set", "bext.Description=take " + std::to_string(++take), file},
                 "/dev/null");
    std::filesystem::remove(file);
}

void BM_InPlaceEdit600MB(benchmark::State& state) {
    InPlace(state, BigFrames);
}
void BM_Baseline_InPlaceEdit6MB(benchmark::State& state) {
    InPlace(state, SmallFrames);
}

// Each run's coding history is longer than the last by more than any room it left, so that
// every run writes the file anew.
void BM_Rewrite600MB(benchmark::State& state) {
    static const std::string file = EditFile("rewrite", BigFrames, 0);
    static int take = 0;
    WarmUp(file);
    const TCpuCounter cpu{state};
    for (auto _ : state) {
        const std::string history =
            "A=PCM,F=44100,W=16,M=stereo,T=" + std::string(++take * 2000, 'x');
        RunToEnd({RIFFDUMP_PATH, "--set", "bext.CodingHistory=" + history, file}, "/dev/null");
    }
}

void BM_Baseline_CopyAndSync600MB(benchmark::State& state) {
    static const std::string file = EditFile("rewrite", BigFrames, 0);
    const std::string copy = file + ".copy";
    WarmUp(file);
    const TCpuCounter cpu{state};
    for (auto _ : state)
        RunToEnd({"/bin/sh", "-c", "cp '" + file + "' '" + copy + "' && sync '" + copy + "'"});
    std::filesystem::remove(copy);
}

void BM_EmbedMd5600MB(benchmark::State& state) {
    static const std::string file = EditFile("md5", BigFrames, 4096);
    WarmUp(file);
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunToEnd({RIFFDUMP_PATH, "--remove", "MD5", file}, "/dev/null");
        state.ResumeTiming();
        const double before = ChildCpuMs();
        RunToEnd({RIFFDUMP_PATH, "--embed-md5", file}, "/dev/null");
        cpuMs += ChildCpuMs() - before;
    }
    state.counters["child_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void BM_Baseline_Md5sum600MB(benchmark::State& state) {
    static const std::string file = EditFile("md5", BigFrames, 4096);
    WarmUp(file);
    const TCpuCounter cpu{state};
    for (auto _ : state)
        RunToEnd({"/usr/bin/md5sum", file}, "/dev/null");
}

} // namespace

BENCHMARK(BM_Baseline_InPlaceEdit6MB)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_InPlaceEdit600MB)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_Baseline_CopyAndSync600MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Rewrite600MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Baseline_Md5sum600MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_EmbedMd5600MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
