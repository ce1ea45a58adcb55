// Playback: what the device is given for each encoding, the order of a looped region, and
// the sound itself as it arrives at a sound server's sink that the test starts and reads.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/ConsoleDialogs.h"
#include "app/Form1.h"
#include "app/PlayCursorOverlay.h"
#include "app/PlotNotice.h"
#include "app/WindowPlayback.h"
#include "chart/interaction/Chart.h"
#include "playback/DeviceSamples.h"
#include "playback/PlayOrder.h"
#include "playback/Player.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SoundServer.h"
#include "wave/AudioFile.h"
#include "wave/AudioSamples.h"
#include "wave/WaveBytes.h"

namespace {

// Set when a test found that no sound server can run here: the program then exits 77.
bool NoServerHere = false;

// The samples are shared because a play request holds them while the player runs.
std::shared_ptr<const TAudioSamples> SamplesOf(const TBytes& bytes) {
    const TAudioFile file = AudioFileOf(TFileBytes::Copy(bytes.data(), bytes.size()));
    return std::make_shared<const TAudioSamples>(file.Bytes, file.Facts);
}

// The rate defaults to 48000, the device rate most tests open at.
TBytes Wave(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, const TBytes& data,
            std::uint32_t rate = 48000) {
    return TWaveBytes()
        .Chunk("fmt ", TWaveBytes::Format(tag, channels, rate, bits))
        .Chunk("data", data)
        .Bytes();
}

// Stereo 16-bit frames of a sound with no zero in it, so where it starts in a capture is plain.
TBytes NoisyFrames(int frames) {
    TBytes data;
    // A fixed seed makes the sound the same on every call, so a test can rebuild the file's bytes
    // to compare against.
    std::uint32_t state = 12345;
    for (int i = 0; i < 2 * frames; ++i) {
        // A linear congruential step; its top 16 bits become the sample.
        state = state * 1664525u + 1013904223u;
        std::int16_t v = std::int16_t(state >> 16);
        // Zero becomes 1, so no sample can be mistaken for silence in the sink's capture.
        PutU16(data, std::uint16_t(v == 0 ? 1 : v));
    }
    return data;
}

std::vector<std::uint8_t> DeviceBytes(const TAudioSamples& samples, const TDeviceFormat& format,
                                      int left, int right, std::uint64_t first, std::size_t count) {
    // The buffer holds `count` device frames. `left` and `right` are the source channels sent to
    // each speaker.
    std::vector<std::uint8_t> out(count * std::size_t(format.BytesPerFrame()));
    WriteDeviceFrames(samples, format, left, right, first, count, out.data());
    return out;
}

TEST(DeviceSamples, EachEncodingReachesTheDeviceWithoutAChangeOfLevel) {
    struct TCase {
        const char* Name;
        std::uint16_t Tag, Bits;
        TBytes Data; // one mono sample
        TDeviceSampleKind Kind;
        std::int64_t Expected; // the device's sample, as an integer of its kind (or float bits)
    };
    auto bytes = [](std::initializer_list<std::uint8_t> b) { return TBytes(b); };
    // The bit pattern of 0.1f lets float results be compared as integers with the other cases.
    float tenth = 0.1f;
    std::uint32_t tenthBits = 0;
    std::memcpy(&tenthBits, &tenth, 4);
    // The 24-bit cases move up 8 bits: 0x7FFFFF becomes 0x7FFFFF00 and 0x800001 becomes
    // -0x7FFFFF00. The 64-bit cases keep the top 32 bits. A low half of exactly 2^31 rounds the
    // result up to 1. The highest value stays at 0x7FFFFFFF instead of overflowing. The double
    // case must come out as the same float bits as 0.1f.
    const TCase cases[] = {
        {"8-bit top", 1, 8, bytes({0xFF}), dkUInt8, 0xFF},
        {"8-bit bottom", 1, 8, bytes({0x00}), dkUInt8, 0x00},
        {"16-bit as is", 1, 16, bytes({0x39, 0x30}), dkInt16, 12345},
        {"16-bit lowest", 1, 16, bytes({0x00, 0x80}), dkInt16, -32768},
        {"24-bit moved up", 1, 24, bytes({0xFF, 0xFF, 0x7F}), dkInt32, 0x7FFFFF00},
        {"24-bit negative", 1, 24, bytes({0x01, 0x00, 0x80}), dkInt32, -0x7FFFFF00},
        {"32-bit as is", 1, 32, bytes({0x78, 0x56, 0x34, 0x12}), dkInt32, 0x12345678},
        {"64-bit rounded half up", 1, 64, bytes({0, 0, 0, 0x80, 0, 0, 0, 0}), dkInt32, 1},
        {"64-bit top kept in range", 1, 64, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         dkInt32, 0x7FFFFFFF},
        {"float as is", 3, 32, bytes({0xCD, 0xCC, 0xCC, 0x3D}), dkFloat, tenthBits},
        {"double rounded", 3, 64, bytes({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}), dkFloat,
         tenthBits},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto samples = SamplesOf(Wave(c.Tag, 1, c.Bits, c.Data));
        const TDeviceFormat format = DeviceFormatFor(*samples, 48000);
        ASSERT_EQ(format.Kind, c.Kind);
        // Channel 0 goes to both speakers, and one frame is written.
        const auto out = DeviceBytes(*samples, format, 0, 0, 0, 1);
        const int size = format.BytesPerSample();
        std::int64_t got = 0;
        // Each kind is read back little-endian. Float output is read as its raw 32 bits to match
        // Expected.
        if (c.Kind == dkUInt8)
            got = out[0];
        else if (c.Kind == dkInt16)
            got = std::int16_t(out[0] | out[1] << 8);
        else if (c.Kind == dkInt32)
            got = std::int32_t(std::uint32_t(out[0]) | std::uint32_t(out[1]) << 8 |
                               std::uint32_t(out[2]) << 16 | std::uint32_t(out[3]) << 24);
        else
            got = std::int64_t(std::uint32_t(out[0]) | std::uint32_t(out[1]) << 8 |
                               std::uint32_t(out[2]) << 16 | std::uint32_t(out[3]) << 24);
        EXPECT_EQ(got, c.Expected);
        // A mono channel goes to both speakers.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, out.begin() + size));
    }
}

TEST(DeviceSamples, CompandedAndBlockCodedPlayTheDecodersValues) {
    // A-law and mu-law bytes of every code: the device gets the decoder's 16-bit values.
    for (std::uint16_t tag : {std::uint16_t(6), std::uint16_t(7)}) {
        TBytes data;
        for (int code = 0; code < 256; ++code)
            data.push_back(std::uint8_t(code));
        // Every code from 0 to 255 is one mono sample at 8000 Hz.
        const auto samples = SamplesOf(Wave(tag, 1, 8, data, 8000));
        const TDeviceFormat format = DeviceFormatFor(*samples, 8000);
        ASSERT_EQ(format.Kind, dkInt16);
        const auto out = DeviceBytes(*samples, format, 0, 0, 0, 256);
        for (int frame = 0; frame < 256; ++frame) {
            // A device frame is two 16-bit samples, 4 bytes, and the left sample is its first 2
            // bytes.
            const std::int16_t left = std::int16_t(out[4 * frame] | out[4 * frame + 1] << 8);
            // The expected value is the decoder's own sample for that code.
            ASSERT_EQ(left, std::int16_t(samples->At(0, std::uint64_t(frame)))) << frame;
        }
    }
}

TEST(PlayOrder, LoopsAndEndsWhereTheRegionSays) {
    // The region holds 10 frames and is played 3 times, so 30 frames in all.
    const TPlayOrder thrice{100, 110, 3};
    EXPECT_EQ(thrice.TotalFrames(), 30u);
    // Within the total a frame is First + played % 10, so 25 gives 105. From 30 on it stays at the
    // last frame, 109.
    const std::pair<std::uint64_t, std::uint64_t> expected[] = {
        {0, 100}, {9, 109}, {10, 100}, {25, 105}, {29, 109}, {30, 109}, {1000, 109}};
    for (auto [played, frame] : expected)
        EXPECT_EQ(thrice.FrameAt(played), frame) << played;
    EXPECT_FALSE(thrice.Done(29));
    EXPECT_TRUE(thrice.Done(30));
    const TPlayOrder endless{5, 8, 0};
    // A count of 0 loops forever: 3000001 % 3 = 1, so the frame is 5 + 1 = 6.
    EXPECT_EQ(endless.FrameAt(3000001), 6u);
    // An endless order is never done, even at the largest count.
    EXPECT_FALSE(endless.Done(~std::uint64_t(0)));
}

// A server of the test's own; the test is skipped (and the program exits 77) only when no
// server can run on this machine. A server that refuses the test's own set-up fails it.
#define START_SERVER(server, format, rate)                                                         \
    TSoundServer server(format, rate);                                                             \
    if (server.ProblemIsOurs()) {                                                                  \
        FAIL() << server.Problem();                                                                \
    } else if (!server.Problem().empty()) {                                                        \
        NoServerHere = true;                                                                       \
        GTEST_SKIP() << server.Problem();                                                          \
    } else                                                                                         \
        (void)0;                                                                                   \
    qputenv("PULSE_SERVER", server.Address().c_str())

// What the sink played from the first bytes of `expected` on, as long as `expected`; empty
// when they never came.
std::vector<std::uint8_t> HeardFrom(const std::vector<std::uint8_t>& captured,
                                    const std::vector<std::uint8_t>& expected) {
    // Up to 64 bytes of the expected sound locate where it starts in the capture.
    const std::size_t probe = std::min<std::size_t>(64, expected.size());
    const auto start = std::search(captured.begin(), captured.end(), expected.begin(),
                                   expected.begin() + long(probe));
    if (start == captured.end())
        return {};
    // The result is at most as long as `expected`. It is shorter when the capture ends early, so
    // the callers' size asserts catch missing frames.
    return {start, start + long(std::min<std::size_t>(std::size_t(captured.end() - start),
                                                      expected.size()))};
}

// Plays `request` to its end and returns what the sink played from the first frame of sound.
std::vector<std::uint8_t> PlayAndCapture(TSoundServer& server, const TPlayRequest& request,
                                         const std::vector<std::uint8_t>& expected) {
    TPlayer player;
    // The spies are connected before Play, so an emission made during it is caught.
    QSignalSpy finished(&player, &TPlayer::Finished);
    QSignalSpy failed(&player, &TPlayer::Failed);
    const QString problem = player.Play(request);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // wait runs the event loop for up to 20 s until Finished arrives.
    EXPECT_TRUE(finished.wait(20000));
    EXPECT_EQ(failed.count(), 0);
    // Let the sink's last block reach the FIFO.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return HeardFrom(server.Captured(), expected);
}

TEST(Playback, TheWholeFileArrivesBitForBit) {
    START_SERVER(server, "s16le", 48000);
    const auto samples = SamplesOf(Wave(1, 2, 16, NoisyFrames(24000)));
    // The whole file plays once, with channel 0 on the left and channel 1 on the right.
    TPlayRequest request{samples, 48000, TPlayOrder{0, 24000, 1}, 0, 1};
    // The expected bytes come from the same conversion the player uses, so any gap or repeat in
    // the capture breaks equality.
    const auto expected = DeviceBytes(*samples, DeviceFormatFor(*samples, 48000), 0, 1, 0, 24000);
    const auto heard = PlayAndCapture(server, request, expected);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
    // A 16-bit file is the file's own bytes.
    const TBytes file = NoisyFrames(24000);
    // NoisyFrames repeats itself, so a second call gives the file's data again.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), file.begin()));
}

TEST(Playback, ARegionLoopedThreeTimesHasNoGapAndNoMissingFrame) {
    START_SERVER(server, "s16le", 44100);
    const auto samples = SamplesOf(Wave(1, 2, 16, NoisyFrames(44100), 44100));
    // The region is 4410 frames, a tenth of a second at 44100 Hz, played 3 times with no gap
    // between the copies.
    const std::uint64_t first = 12345, end = 12345 + 4410;
    TPlayRequest request{samples, 44100, TPlayOrder{first, end, 3}, 0, 1};
    const auto once = DeviceBytes(*samples, DeviceFormatFor(*samples, 44100), 0, 1, first, 4410);
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    const auto heard = PlayAndCapture(server, request, expected);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
}

TEST(Playback, OneChannelGoesToBothSpeakersAndDeepFilesPlayInThirtyTwoBits) {
    START_SERVER(server, "s32le", 48000);
    // 24-bit stereo: the right channel alone, on both sides.
    TBytes data;
    const TBytes noise = NoisyFrames(12000);
    // Each 24-bit sample is a filler low byte followed by two noise bytes as its top 16 bits. A
    // stereo frame is 6 bytes, with the right sample at bytes 3 to 5.
    for (std::size_t i = 0; i < noise.size(); i += 2) {
        data.push_back(std::uint8_t(i));
        data.push_back(noise[i]);
        data.push_back(noise[i + 1]);
    }
    const auto samples = SamplesOf(Wave(1, 2, 24, data));
    // Both speakers take channel 1, the right one.
    TPlayRequest request{samples, 48000, TPlayOrder{0, 12000, 1}, 1, 1};
    const auto expected = DeviceBytes(*samples, DeviceFormatFor(*samples, 48000), 1, 1, 0, 12000);
    const auto heard = PlayAndCapture(server, request, expected);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
    for (std::size_t frame = 0; frame < 12000; ++frame) {
        // A device frame is two 32-bit samples, 8 bytes, and the right half must equal the left.
        const std::uint8_t* left = heard.data() + 8 * frame;
        ASSERT_EQ(std::memcmp(left, left + 4, 4), 0) << frame;
        // The file's 24 bits stand in the top of the device's 32.
        ASSERT_EQ(left[0], 0);
        // The 24-bit sample's low byte, at offset 3 of the file's frame, sits in byte 1 of the
        // device sample.
        ASSERT_EQ(left[1], data[6 * frame + 3]);
    }
}

TEST(Playback, TheCursorFollowsTheDevicesClockToTheEnd) {
    START_SERVER(server, "s16le", 48000);
    const auto samples = SamplesOf(Wave(1, 2, 16, NoisyFrames(48000)));
    TPlayer player;
    QSignalSpy finished(&player, &TPlayer::Finished);
    // The region is 24000 frames, half a second at 48000 Hz.
    const TPlayOrder order{6000, 30000, 1};
    ASSERT_TRUE(player.Play({samples, 48000, order, 0, 1}).isEmpty());
    std::uint64_t last = order.First;
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    // The cursor is polled while the event loop runs, for at most 10 s.
    while (player.Playing() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!player.Playing())
            break;
        const std::uint64_t cursor = player.CursorFrame();
        // The cursor never moves back and never reaches the region's end.
        ASSERT_GE(cursor, last);
        ASSERT_LT(cursor, order.End);
        // Never ahead of the clock by more than the time it takes to look at it.
        ASSERT_LE(cursor - order.First, std::uint64_t(clock.elapsed() + 20) * 48);
        moved = moved || cursor > order.First;
        last = cursor;
    }
    EXPECT_TRUE(moved);
    // Finished is emitted once, at the end.
    EXPECT_EQ(finished.count(), 1);
    // 0.5 s of sound takes about 0.5 s.
    EXPECT_GE(clock.elapsed(), 450);
}

TEST(Playback, AServerThatGoesAwayIsSaidAndNothingHangs) {
    START_SERVER(server, "s16le", 48000);
    // 480000 frames are 10 s of sound, so the server is killed mid-play.
    const auto samples = SamplesOf(Wave(1, 2, 16, NoisyFrames(480000)));
    TPlayer player;
    QSignalSpy failed(&player, &TPlayer::Failed);
    ASSERT_TRUE(player.Play({samples, 48000, TPlayOrder{0, 480000, 1}, 0, 1}).isEmpty());
    QElapsedTimer clock;
    clock.start();
    // 300 ms of events let playing start before the server goes.
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    server.Kill();
    ASSERT_TRUE(failed.wait(10000));
    // The first argument of the first Failed signal is the message.
    EXPECT_EQ(failed.at(0).at(0).toString().toStdString(),
              "The sound device went away while playing.");
    EXPECT_FALSE(player.Playing());
}

TEST(Playback, NoServerIsSaidAtOnce) {
    TTempDir nowhere;
    // The address is a socket path in an empty temporary directory, where nothing listens.
    qputenv("PULSE_SERVER", ("unix:" + nowhere.File("no-server")).c_str());
    const auto samples = SamplesOf(Wave(1, 2, 16, NoisyFrames(100)));
    TPlayer player;
    QElapsedTimer clock;
    clock.start();
    // The refusal comes back from Play itself, not as a signal.
    EXPECT_EQ(player.Play({samples, 48000, TPlayOrder{0, 100, 1}, 0, 1}).toStdString(),
              "There is no sound device to play on.");
    EXPECT_FALSE(player.Playing());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(PlayFromTheCommandLine, ARegionOfOneChannelTwiceThenTheProgramEnds) {
    START_SERVER(server, "s16le", 48000);
    TTempDir dir;
    const TBytes file = Wave(1, 2, 16, NoisyFrames(20000));
    const std::string name = dir.Write("take.wav", file);
    // This plays frames 1000 to 5000, 4000 frames, twice from channel 2, which is index 1 on both
    // speakers, and then the program ends.
    const TRun run = RunProgram(RIFFSCOPE_PATH, dir,
                                {"--play", "--from", "#1000", "--to", "#5000", "--loop", "2",
                                 "--channel", "2", "--quit-after-play", name});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    // This gives the sink time to pass its last block on, as in PlayAndCapture.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto samples = SamplesOf(file);
    const auto once = DeviceBytes(*samples, DeviceFormatFor(*samples, 48000), 1, 1, 1000, 4000);
    std::vector<std::uint8_t> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    const auto heard = HeardFrom(server.Captured(), expected);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
}

TEST(PlayFromTheCommandLine, WhatCannotPlayIsSaidWithStatusOne) {
    TTempDir dir;
    // No server is reachable, so a file that is well named still cannot play.
    qputenv("PULSE_SERVER", ("unix:" + dir.File("no-server")).c_str());
    const std::string name = dir.Write("take.wav", Wave(1, 2, 16, NoisyFrames(100)));
    // Status 1 is for what cannot play and status 2 is for arguments that go wrong. Said is a part
    // that stderr must contain.
    const struct {
        std::vector<std::string> Arguments;
        int Status;
        std::string Said;
    } cases[] = {
        {{"--play", "--quit-after-play", name}, 1, "There is no sound device to play on."},
        {{"--play", "--from", "#100", "--quit-after-play", name}, 1, "--from is at or past"},
        {{"--play", "--from", "0.001", "--to", "0.0005", "--quit-after-play", name},
         1,
         "--to must come after --from"},
        {{"--play", "--channel", "3", "--quit-after-play", name}, 1, "from 1 to 2"},
        {{"--play", "--quit-after-play", dir.File("none.wav")}, 1, "cannot be played"},
        {{"--from", "1", name}, 2, "--from needs --play"},
        {{"--play", "--loop", "-1", name}, 2, "--loop takes a number from 0"},
    };
    for (const auto& c : cases) {
        const TRun run = RunProgram(RIFFSCOPE_PATH, dir, c.Arguments);
        EXPECT_EQ(run.ExitStatus, c.Status) << c.Arguments.front() << " " << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
    }
}

// A window showing a file in its format, with no report to make.
struct TShownFile {
    // Dialogs is declared before Form, so it outlives the form that holds a pointer to it.
    TConsoleDialogs Dialogs;
    TForm1 Form;
    bool Loaded = false;
    explicit TShownFile(const std::string& name) {
        Form.SetDialogs(&Dialogs);
        Form.SetAsFormat(true);
        Form.SetReportThreads(-1);
        Form.resize(900, 700);
        Form.show();
        // The result of the open is kept so the test asserts it; a constructor cannot.
        Loaded = Form.OpenAtStart(QString::fromStdString(name));
    }
};

// The window's playback: Space, the cursor over both plots, the view paging after it, a
// click that moves playing, and a new file that stops it.
TEST(PlayFromTheWindow, TheCursorLeadsTheViewAndAClickMovesPlaying) {
    START_SERVER(server, "s16le", 48000);
    TTempDir dir;
    const std::string name = dir.Write("take.wav", Wave(1, 2, 16, NoisyFrames(96000)));
    TShownFile shown(name);
    ASSERT_TRUE(shown.Loaded);
    TForm1& form = shown.Form;
    // A tenth of a second in view: the cursor leaves it at once.
    form.Chart1->ZoomHorizontal(1, 4801);
    // Waiting keeps the event loop running, so playback and drawing go on meanwhile.
    const auto wait = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    TWindowPlayback& playback = *form.Playback;
    std::vector<std::uint64_t> drawn;
    // Each frame the cursor is drawn at is recorded, to check that it only moves forward.
    playback.OnCursorDrawn = [&](std::uint64_t frame) { drawn.push_back(frame); };
    playback.PlayOrStop();
    // On failure the window's play notice is printed.
    ASSERT_TRUE(playback.Playing()) << form.PlayNotice->Text().toStdString();
    wait(500);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    const std::uint64_t cursor = *playback.CursorFrame();
    // After half a second the cursor is past the first 4800 frames, outside the view it began in.
    EXPECT_GT(cursor, 4800u);
    const TChartAxis& axis = form.Chart1->BottomAxis();
    // The axis counts frames from 1, hence the +1. The view must have moved to hold the cursor,
    // give or take one page.
    EXPECT_GE(double(cursor) + 1, axis.Minimum()) << "the view paged after the cursor";
    EXPECT_LE(double(cursor) + 1, axis.Maximum() + 4800);
    EXPECT_NEAR(axis.Maximum() - axis.Minimum(), 4800, 1) << "at the same zoom";
    auto* line = form.Chart1->findChild<TPlayCursorOverlay*>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());

    // A click moves playing to the frame clicked.
    playback.SetFollows(false);
    form.Chart1->ZoomHorizontal(80001, 90001);
    QCoreApplication::processEvents();
    // Value 85001 on the axis is frame 85000.
    const int x = axis.PixelOfValue(85001);
    const int y = (form.Chart1->ChartRect().Top + form.Chart1->ChartRect().Bottom) / 2;
    QTest::mouseClick(form.Chart1, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_TRUE(playback.Playing());
    wait(100);
    const std::uint64_t moved = *playback.CursorFrame();
    EXPECT_GE(moved, 84900u);
    // After 100 ms playing goes on from near the clicked frame, within half a second past it.
    EXPECT_LT(moved, 85000u + 48000u / 2);

    // Space stops where the sound is; another file stops playing and lets the cursor go.
    playback.PlayOrStop();
    EXPECT_FALSE(playback.Playing());
    // Stopping leaves the cursor where the sound was, not before the clicked frame.
    EXPECT_GE(*playback.CursorFrame(), moved);
    const std::string other = dir.Write("other.wav", Wave(1, 2, 16, NoisyFrames(1000)));
    playback.PlayOrStop();
    ASSERT_TRUE(playback.Playing());
    // Opening another file while playing must stop playing.
    ASSERT_TRUE(form.OpenAtStart(QString::fromStdString(other)));
    EXPECT_FALSE(playback.Playing());
    EXPECT_FALSE(playback.CursorFrame().has_value());
}

// A Shift+drag over a plot selects a region; L plays it over and over, frame for frame.
TEST(PlayFromTheWindow, AShiftDragSelectsARegionThatLoopsWithoutAGap) {
    START_SERVER(server, "s16le", 48000);
    TTempDir dir;
    const TBytes bytes = Wave(1, 2, 16, NoisyFrames(48000));
    const std::string name = dir.Write("take.wav", bytes);
    TShownFile shown(name);
    ASSERT_TRUE(shown.Loaded);
    TForm1& form = shown.Form;
    QCoreApplication::processEvents();
    TChart& chart = *form.Chart1;
    const TChartAxis& axis = chart.BottomAxis();
    const int y = (chart.ChartRect().Top + chart.ChartRect().Bottom) / 2;
    // Values 12001 and 19201 are frames 12000 and 19200, a region of 7200 frames.
    const QPoint from(axis.PixelOfValue(12001), y), to(axis.PixelOfValue(19201), y);
    QTest::mousePress(&chart, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(&chart, to);
    QTest::mouseRelease(&chart, Qt::LeftButton, Qt::ShiftModifier, to);
    TWindowPlayback& playback = *form.Playback;
    const auto region = playback.Region();
    ASSERT_TRUE(region.has_value());
    // Within a pixel's frames of where the drag began and ended.
    const double perPixel = (axis.Maximum() - axis.Minimum()) /
                            (axis.PixelOfValue(axis.Maximum()) - axis.PixelOfValue(axis.Minimum()));
    EXPECT_NEAR(double(region->first), 12000, perPixel);
    EXPECT_NEAR(double(region->second), 19200, perPixel);
    EXPECT_TRUE(axis.Automatic()) << "the drag zoomed nothing";

    // L starts the region looping.
    playback.LoopOrStop();
    ASSERT_TRUE(playback.Playing()) << form.PlayNotice->Text().toStdString();
    const std::uint64_t length = region->second - region->first;
    const auto samples = SamplesOf(bytes);
    const auto once =
        DeviceBytes(*samples, DeviceFormatFor(*samples, 48000), 0, 1, region->first, length);
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    QElapsedTimer clock;
    clock.start();
    // Polling continues until three copies of the region have been captured or 4 s pass.
    while (clock.elapsed() < 4000 &&
           HeardFrom(server.Captured(), expected).size() < expected.size())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(playback.Playing()) << "a loop plays until stopped";
    playback.LoopOrStop();
    EXPECT_FALSE(playback.Playing());
    const auto heard = HeardFrom(server.Captured(), expected);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    // Test mode keeps settings and data away from the user's own paths.
    QStandardPaths::setTestModeEnabled(true);
    // The application is made before any test, since the tests make widgets and use its event
    // loop.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failures = RUN_ALL_TESTS();
    // A machine where no sound server can run says so by exit status rather than passing.
    return failures == 0 && NoServerHere ? 77 : failures;
}
