// riffdump --peaks as a user runs it: the options reach the file's header, a small fixture's
// blocks come out as expected in both files, and what is refused leaves no file behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "peaks/PeaksBinary.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "wave/WaveBytes.h"

namespace {

// Runs the built program with the temporary folder `dir` and returns its exit status and error
// output for the checks below.
TRun Riffdump(const TTempDir& dir, const std::vector<std::string>& arguments) {
    return RunProgram(RIFFDUMP_PATH, dir, arguments);
}

// Three stereo frames at 44100 Hz: with two frames a block, a whole block and a partial one.
TBytes ThreeFrames() {
    return PlainWave(TWaveBytes::Frames({{100, -200}, {300, -50}, {-7, 9}}));
}

// Parses a written binary summary. If parsing fails, the expectation fails and an empty summary
// comes back, so the comparisons that follow fail instead of reading a missing value.
TPeaksSummary ReadBack(const std::string& path) {
    const std::string bytes = TTempDir::Read(path);
    const auto summary =
        ReadPeaksBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(summary.has_value()) << path << " is no summary";
    return summary.value_or(TPeaksSummary{});
}

} // namespace

TEST(PeaksCommand, WritesTheBlocksOfEachChannelOrOfAllTogether) {
    const TTempDir dir;
    const std::string wave = dir.Write("three.wav", ThreeFrames());

    TRun run = Riffdump(dir, {"--peaks", dir.File("split.dat"), "--samples-per-pixel", "2",
                              "--split-channels", wave});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    TPeaksSummary split = ReadBack(dir.File("split.dat"));
    EXPECT_EQ(split.Channels, 2);
    EXPECT_EQ(split.Length, 2u);
    EXPECT_EQ(split.SampleRate, 44100u);
    // Values run block by block and, within a block, channel by channel, each as a min then a max.
    // The second block holds only the third frame, so each channel's min and max are the same:
    // -7,-7 and 9,9.
    EXPECT_EQ(split.Values, (std::vector<std::int16_t>{100, 300, -200, -50, -7, -7, 9, 9}));

    run = Riffdump(dir, {"--peaks=" + dir.File("all.dat"), "--samples-per-pixel=2", wave});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // Without splitting, a block's min and max span both channels: the first block gives -200 and
    // 300, the second -7 and 9.
    EXPECT_EQ(ReadBack(dir.File("all.dat")).Values, (std::vector<std::int16_t>{-200, 300, -7, 9}));

    // 8 bits, and 22050 pixels a second at 44100 Hz: two frames a block again.
    run = Riffdump(dir, {"--peaks", dir.File("all.json"), "--pixels-per-second", "22050", "--bits",
                         "8", wave});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    // The 8-bit data fits the 16-bit extremes shifted right by 8, rounding down: -200 gives -1,
    // 300 gives 1, -7 gives -1 and 9 gives 0.
    EXPECT_EQ(TTempDir::Read(dir.File("all.json")),
              "{\"version\":2,\"channels\":1,\"sample_rate\":44100,\"samples_per_pixel\":2,"
              "\"bits\":8,\"length\":2,\"data\":[-1,1,-1,0]}\n");
}

TEST(PeaksCommand, RefusesBadArgumentsAndUnreadableFilesWithoutWritingAnything) {
    const TTempDir dir;
    const std::string wave = dir.Write("three.wav", ThreeFrames());
    const std::string notWave = dir.Write("text.wav", {'h', 'e', 'l', 'l', 'o'});
    const std::string out = dir.File("out.dat");
    struct TCase {
        std::vector<std::string> Arguments;
        int Status;
        std::string Says;
    };
    // Argument errors expect status 2. Pixels per second above the file's 44100 Hz rate, and
    // unreadable files, expect status 1. 2147483648 is one past the largest 32-bit signed value.
    const TCase cases[] = {
        {{"--peaks", out}, 2, "one FILE"},
        {{"--peaks", out, wave, wave}, 2, "one FILE"},
        {{"--peaks", dir.File("out.png"), wave}, 2, "OUT.dat"},
        {{"--peaks", out, "--bits", "12", wave}, 2, "8 or 16"},
        {{"--peaks", out, "--samples-per-pixel", "0", wave}, 2, "from 1"},
        {{"--peaks", out, "--samples-per-pixel", "2147483648", wave}, 2, "from 1"},
        {{"--peaks", out, "--samples-per-pixel", "-5", wave}, 2, "from 1"},
        {{"--peaks", out, "--samples-per-pixel", "4", "--pixels-per-second", "10", wave},
         2,
         "exclude"},
        {{"--peaks", out, "--pixels-per-second", "44101", wave}, 1, "more than"},
        {{"--peaks", out, notWave}, 1, "text.wav"},
        {{"--peaks", out, dir.File("missing.wav")}, 1, "missing.wav"},
    };
    for (const TCase& c : cases) {
        const TRun run = Riffdump(dir, c.Arguments);
        std::string words;
        for (const std::string& word : c.Arguments)
            words += " " + word;
        EXPECT_EQ(run.ExitStatus, c.Status) << words << "\n" << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << words << "\n" << run.Err;
        // Each case shares the one output path, so its absence after every run shows that no
        // refused case created it.
        EXPECT_FALSE(std::filesystem::exists(out)) << words;
    }

    // A summary that would be written over the file it reads.
    const TBytes bytes = ThreeFrames();
    const std::string named = dir.Write("audio.dat", bytes);
    // The same path serves as input and output. A refusal with status 2 must leave the input's
    // bytes untouched.
    const TRun run = Riffdump(dir, {"--peaks", named, named});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(TTempDir::Read(named), std::string(bytes.begin(), bytes.end()));
}
