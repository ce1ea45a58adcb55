// Playback in the window, through a sound server the benchmark starts for itself (a pipe sink
// that plays in real time into a FIFO the benchmark reads):
// - how soon sound starts at a random place of the 5.2 GB RF64 file, from the key press (Space)
//   to the first frame handed to the device, with the file's pages dropped from the cache
//   first; against the same on a one-second file already in memory;
// - how far the play cursor stands from what the sink has played, at every draw over 10 s of
//   playing (median and worst, in milliseconds).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

#include "BenchWaveFile.h"
#include "app/ConsoleDialogs.h"
#include "app/Form1.h"
#include "app/PlotNotice.h"
#include "app/WindowPlayback.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TempDir.h"

namespace {

TSoundServer& Server() {
    static TSoundServer server("s16le", 48000);
    if (server.Problem().empty())
        qputenv("PULSE_SERVER", server.Address().c_str());
    return server;
}

// Drops the file's pages from the cache, so what is played must come from the disk.
void Uncache(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

void WaitFor(const std::function<bool()>& done, int longestMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < longestMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct TShownFile {
    TConsoleDialogs Dialogs;
    TForm1 Form;
    bool Ok = false;
    explicit TShownFile(const std::string& name) {
        Form.SetDialogs(&Dialogs);
        Form.SetAsFormat(true);
        Form.SetReportThreads(-1);
        Form.show();
        Ok = Form.OpenAtStart(QString::fromStdString(name));
        // The key is pressed in a window whose first picture is up (the sink is fed from the
        // window's thread, which a first picture of a huge file keeps busy for a while).
        Form.grab();
        WaitFor([] { return false; }, 1000);
    }
};

void StartLatency(benchmark::State& state, const std::string& name, bool cold) {
    if (!Server().Problem().empty()) {
        state.SkipWithError(Server().Problem().c_str());
        return;
    }
    TShownFile shown(name);
    if (!shown.Ok) {
        state.SkipWithError("the file did not load");
        return;
    }
    TWindowPlayback& playback = *shown.Form.Playback;
    const std::uint64_t frames = shown.Form.LoadedAudio().Facts.Frames;
    std::mt19937_64 random(7);
    double worst = 0;
    for (auto _ : state) {
        const std::uint64_t frame = random() % (frames - 48000);
        if (cold)
            Uncache(name);
        playback.MoveTo(frame);
        QElapsedTimer clock;
        clock.start();
        playback.PlayOrStop(); // the key press
        WaitFor([&] { return playback.Device().FramesHandedOut() > 0; }, 5000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (playback.Device().FramesHandedOut() == 0) {
            const std::string why = "no frame reached the device within 5 s: " +
                                    shown.Form.PlayNotice->Text().toStdString() +
                                    (playback.Playing() ? " (playing)" : " (not playing)");
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        playback.Stop();
        WaitFor([] { return false; }, 50);
    }
    state.counters["worst_ms"] = worst * 1000;
}

void BM_StartPlayingRf64AnywhereFromTheDisk(benchmark::State& state) {
    StartLatency(state, BigFile(FramesRf64, 16, true), true);
}

void BM_Baseline_StartPlayingOneSecondInMemory(benchmark::State& state) {
    StartLatency(state, BigFile(96000, 16, false), false);
}

void BM_CursorAgainstTheSinksClock(benchmark::State& state) {
    TSoundServer& server = Server();
    if (!server.Problem().empty()) {
        state.SkipWithError(server.Problem().c_str());
        return;
    }
    // At the sink's rate, so what comes out is the file's bytes.
    const std::string name = BigFile(48000 * 12, 16, false);
    TShownFile shown(name);
    TWindowPlayback& playback = *shown.Form.Playback;
    using TClock = std::chrono::steady_clock;
    struct TDraw {
        std::uint64_t Cursor;
        TClock::time_point At;
    };
    std::vector<TDraw> draws;
    playback.OnCursorDrawn = [&](std::uint64_t frame) { draws.push_back({frame, TClock::now()}); };
    // The sink keeps time by the system clock: it writes each block out when the block's time
    // begins. A watcher notes when each block arrives; the block that arrived soonest after
    // its time sets the sink's clock.
    struct TArrival {
        std::size_t Before; // bytes the sink had written before the block
        TClock::time_point At;
    };
    std::vector<TArrival> arrivals;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        std::size_t seen = server.CapturedSize();
        while (watching) {
            const std::size_t now = server.CapturedSize();
            if (now != seen) {
                arrivals.push_back({seen, TClock::now()});
                seen = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<double> errors;
    for (auto _ : state) {
        draws.clear();
        playback.MoveTo(0);
        const std::size_t before = server.CapturedSize();
        playback.PlayOrStop();
        WaitFor([] { return false; }, 10000);
        playback.Stop();
        watching = false;
        watcher.join();
        // Where the file's first frame came out of the sink.
        const std::vector<std::uint8_t> captured = server.Captured();
        const std::string text = TTempDir::Read(name);
        const TBytes file(text.begin(), text.end());
        const auto start = std::search(captured.begin() + long(before), captured.end(),
                                       file.begin() + 44, file.begin() + 44 + 64);
        if (start == captured.end() || draws.empty()) {
            state.SkipWithError("the sound never reached the sink");
            return;
        }
        const auto first = std::size_t(start - captured.begin());
        // When the file's first frame began to play, by each block that arrived (a block that
        // waited to be read gives a later time): the earliest is the nearest.
        const TClock::time_point epoch = draws.front().At;
        double origin = 1e9;
        for (const TArrival& a : arrivals)
            if (a.Before >= first)
                origin = std::min(origin, std::chrono::duration<double>(a.At - epoch).count() -
                                              double(a.Before - first) / 4 / 48000);
        if (origin == 1e9) {
            state.SkipWithError("no block of the sound was seen arriving");
            return;
        }
        for (const TDraw& draw : draws) {
            const double heard =
                std::max(0.0, std::chrono::duration<double>(draw.At - epoch).count() - origin) *
                48000;
            errors.push_back((double(draw.Cursor) - heard) / 48.0);
        }
    }
    if (watcher.joinable()) {
        watching = false;
        watcher.join();
    }
    if (errors.empty())
        return;
    std::vector<double> magnitudes;
    for (double e : errors)
        magnitudes.push_back(std::abs(e));
    std::sort(magnitudes.begin(), magnitudes.end());
    std::sort(errors.begin(), errors.end());
    state.counters["draws"] = double(errors.size());
    state.counters["median_ms"] = errors[errors.size() / 2];
    state.counters["median_abs_ms"] = magnitudes[magnitudes.size() / 2];
    state.counters["p95_abs_ms"] = magnitudes[magnitudes.size() * 95 / 100];
    state.counters["worst_abs_ms"] = magnitudes.back();
}

} // namespace

BENCHMARK(BM_Baseline_StartPlayingOneSecondInMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_StartPlayingRf64AnywhereFromTheDisk)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_CursorAgainstTheSinksClock)->Unit(benchmark::kMillisecond)->Iterations(1);
