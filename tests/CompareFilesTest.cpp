// Two files compared as audio: a table of pairs, each B made from the same A, with what the
// comparison must find.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "compare/CompareFiles.h"
#include "tests/support/ComparePairs.h"
#include "tests/support/TempDir.h"

namespace {

// Offsets in the table are in frames at this rate, so the 244,000-frame lead below is 244000 /
// 8000 = 30.5 s and the 80-frame region gap used further down is 10 ms.
constexpr std::uint32_t Rate = 8000;
constexpr std::size_t Frames = 40000; // 5 s

// One row of the pair table: MakeB turns A's signal into B's file bytes, SameAudio and Offset are
// checked for every row by the shared loop, and Check holds the row's own assertions on the
// result.
struct TPairCase {
    const char* Name;
    std::function<TBytes(const TSignal&)> MakeB;
    bool SameAudio;
    std::int64_t Offset;
    std::function<void(const TCompareResult&)> Check;
};

// Takes the signal by value and multiplies every sample of every channel by gain, so -1 inverts
// polarity and pow(10, -0.1 / 20), about 0.98855, makes a -0.1 dB copy.
TSignal Scaled(TSignal signal, double gain) {
    for (auto& channel : signal)
        for (double& v : channel)
            v *= gain;
    return signal;
}

// A positive count prepends that many frames of noise to each channel, so A's frame 0 sits at B's
// frame `frames`. A negative count drops the first -frames frames instead. For example, Shifted(s,
// 1234) gives 41,234 frames whose last 40,000 are A's, which the table expects as offset +1234
// with 1234 frames only in B.
TSignal Shifted(const TSignal& signal, long frames) {
    TSignal out = signal;
    // Built once for all channels, with a fixed seed so the lead is the same on every run; it has
    // zero frames when the shift is not positive, and is then unused.
    const TSignal lead = NoiseSignal(int(signal.size()), frames > 0 ? std::size_t(frames) : 0, 99);
    for (std::size_t c = 0; c < signal.size(); ++c) {
        auto& channel = out[c];
        if (frames > 0)
            channel.insert(channel.begin(), lead[c].begin(), lead[c].end());
        else
            channel.erase(channel.begin(), channel.begin() + (-frames));
    }
    return out;
}

// A is written once as 16-bit at 8 kHz; each row then overwrites b.wav with its own B, compares
// the two, checks the fields every row shares and finally runs the row's Check.
TEST(CompareFiles, TableOfPairs) {
    const TSignal a = NoiseSignal(2, Frames);
    const std::vector<TPairCase> cases = {
        {"same samples with other chunks",
         [](const TSignal& s) {
             // B carries the same samples plus a LIST chunk holding one INFO field, so only chunks
             // and metadata differ and SameAudio stays true.
             return SignalWave(s, feInt16, Rate, {{"LIST", InfoList("IART", "Someone")}});
         },
         true, 0,
         [](const TCompareResult& r) {
             ASSERT_EQ(r.Chunks.size(), 2u); // the list added, the data moved
             EXPECT_EQ(r.Chunks[0].Id, "data");
             EXPECT_EQ(r.Chunks[0].Change, ccMoved);
             EXPECT_EQ(r.Chunks[1].Id, "LIST");
             EXPECT_EQ(r.Chunks[1].Change, ccAdded);
             ASSERT_EQ(r.Metadata.size(), 1u);
             EXPECT_EQ(r.Metadata[0].Field, "IART");
             // A has no such field, so A's side of the entry is empty.
             EXPECT_FALSE(r.Metadata[0].A);
             EXPECT_EQ(r.Metadata[0].B, "Someone");
         }},
        {"re-wrapped as RF64", [](const TSignal& s) { return Rf64Wave(s, feInt16, Rate); }, true, 0,
         [](const TCompareResult& r) {
             // The container change is the first metadata entry, and the ds64 chunk RF64 needs is
             // reported last, as added.
             ASSERT_FALSE(r.Metadata.empty());
             EXPECT_EQ(r.Metadata[0].Field, "container");
             EXPECT_EQ(r.Metadata[0].B, "RF64");
             EXPECT_EQ(r.Chunks.back().Id, "ds64");
             EXPECT_EQ(r.Chunks.back().Change, ccAdded);
         }},
        {"one sample changed",
         [](TSignal s) {
             // Three 16-bit steps on one sample of channel 1, so the largest difference is
             // expected at 20 * log10(3 / 32768), about -80.8 dBFS, with a single region starting
             // at frame 1000.
             s[1][1000] += 3 / 32768.0;
             return SignalWave(s, feInt16, Rate);
         },
         false, 0,
         [](const TCompareResult& r) {
             EXPECT_EQ(r.Channels[0].DifferingSamples, 0u);
             EXPECT_EQ(r.Channels[1].DifferingSamples, 1u);
             EXPECT_EQ(r.Channels[1].FirstDifferingFrame, 1000u);
             EXPECT_EQ(r.Channels[1].LastDifferingFrame, 1000u);
             EXPECT_NEAR(r.Channels[1].MaxDifferenceDbfs(), 20 * std::log10(3 / 32768.0), 1e-9);
             ASSERT_EQ(r.RegionCount, 1u);
             EXPECT_EQ(r.Regions[0].Start, 1000u);
             EXPECT_FALSE(r.GainDb); // not a scaled copy: a changed one
         }},
        {"offset +1,234",
         [](const TSignal& s) { return SignalWave(Shifted(s, 1234), feInt16, Rate); }, false, 1234,
         [](const TCompareResult& r) {
             // B's 1234 leading noise frames have no match in A; every matched frame is equal, so
             // there is no differing region.
             EXPECT_EQ(r.FramesOnlyInA, 0u);
             EXPECT_EQ(r.FramesOnlyInB, 1234u);
             EXPECT_EQ(r.RegionCount, 0u);
         }},
        {"offset -777",
         [](const TSignal& s) { return SignalWave(Shifted(s, -777), feInt16, Rate); }, false, -777,
         [](const TCompareResult& r) {
             // B starts at A's frame 777, so those 777 frames exist only in A and the offset is
             // negative.
             EXPECT_EQ(r.FramesOnlyInA, 777u);
             EXPECT_EQ(r.FramesOnlyInB, 0u);
             EXPECT_EQ(r.RegionCount, 0u);
         }},
        {"offset +30.5 s",
         [](const TSignal& s) { return SignalWave(Shifted(s, 244000), feInt16, Rate); }, false,
         244000, [](const TCompareResult& r) { EXPECT_DOUBLE_EQ(r.OffsetSeconds(), 30.5); }},
        {"an excerpt of A",
         [](const TSignal& s) {
             // B is A's frames 16,000 to 23,999: shifted -16,000, then cut to 8,000 frames, so
             // 40,000 - 8,000 = 32,000 frames of A (before and after) have no match in B.
             TSignal part = Shifted(s, -16000);
             for (auto& channel : part)
                 channel.resize(8000);
             return SignalWave(part, feInt16, Rate);
         },
         false, -16000,
         [](const TCompareResult& r) {
             EXPECT_EQ(r.FramesOnlyInA, Frames - 8000);
             EXPECT_EQ(r.FramesOnlyInB, 0u);
             EXPECT_EQ(r.RegionCount, 0u);
         }},
        {"A's first channel alone, later",
         [](const TSignal& s) { return SignalWave({Shifted(s, 300)[0]}, feInt16, Rate); }, false,
         300,
         [](const TCompareResult& r) {
             // B is mono, so only the one channel both files have is compared, and it matches
             // exactly once the 300-frame offset is applied.
             ASSERT_EQ(r.Channels.size(), 1u); // the channels both have
             EXPECT_EQ(r.Channels[0].DifferingSamples, 0u);
             EXPECT_EQ(r.ChannelsB, 1);
         }},
        {"a -0.1 dB copy as float",
         [](const TSignal& s) {
             // Written as 32-bit float so the scaled values are not rounded back to 16-bit steps;
             // the residual is (1 - g) times A, so the null depth is -20 * log10(1 - 0.98855),
             // about 38.8 dB.
             return SignalWave(Scaled(s, std::pow(10, -0.1 / 20)), feFloat32, Rate);
         },
         false, 0,
         [](const TCompareResult& r) {
             ASSERT_TRUE(r.GainDb);
             EXPECT_NEAR(*r.GainDb, -0.1, 1e-4);
             EXPECT_FALSE(r.PolarityInverted);
             EXPECT_NEAR(r.Channels[0].NullDepthDb(), -20 * std::log10(1 - std::pow(10, -0.1 / 20)),
                         0.01);
         }},
        {"a float copy of the 16-bit values",
         [](const TSignal& s) { return SignalWave(s, feFloat32, Rate); }, true, 0,
         [](const TCompareResult& r) {
             // Every 16-bit value is exact in 32-bit float, so the audio is the same and only the
             // encoding entry is reported.
             ASSERT_FALSE(r.Metadata.empty()); // said, though the audio is the same
             EXPECT_EQ(r.Metadata[0].Field, "encoding");
             EXPECT_EQ(r.Metadata[0].B, "IEEE float");
         }},
        {"polarity inverted",
         [](const TSignal& s) { return SignalWave(Scaled(s, -1), feInt16, Rate); }, false, 0,
         [](const TCompareResult& r) {
             // Inverted polarity reads as a gain of exactly 0 dB with the inversion flag set, not
             // as a change.
             ASSERT_TRUE(r.GainDb);
             EXPECT_NEAR(*r.GainDb, 0, 1e-9);
             EXPECT_TRUE(r.PolarityInverted);
         }},
        {"channels swapped",
         [](TSignal s) {
             std::swap(s[0], s[1]);
             return SignalWave(s, feInt16, Rate);
         },
         false, 0,
         [](const TCompareResult& r) {
             // ChannelOrder {1, 0} means B's channel 0 carries A's channel 1 and the other way
             // round.
             EXPECT_TRUE(r.ChannelsSwapped);
             EXPECT_EQ(r.ChannelOrder, (std::vector<int>{1, 0}));
         }},
        {"B shorter",
         [](TSignal s) {
             for (auto& channel : s)
                 channel.resize(Frames - 500);
             return SignalWave(s, feInt16, Rate);
         },
         false, 0,
         [](const TCompareResult& r) {
             // The 500 frames cut off B's end are counted only in A and are not a differing
             // region.
             EXPECT_EQ(r.FramesOnlyInA, 500u);
             EXPECT_EQ(r.RegionCount, 0u);
         }},
    };
    TTempDir dir;
    const std::string pathA = dir.Write("a.wav", SignalWave(a, feInt16, Rate));
    for (const TPairCase& c : cases) {
        // Names the row in every failure message; note that an ASSERT failing inside a row returns
        // from the whole test, so later rows do not run.
        SCOPED_TRACE(c.Name);
        // The same b.wav is overwritten for each row, so each comparison sees only its own B.
        const std::string pathB = dir.Write("b.wav", c.MakeB(a));
        const TCompareResult r = CompareFiles(pathA, pathB, {});
        ASSERT_EQ(r.Unreadable, "");
        EXPECT_EQ(r.SameAudio, c.SameAudio);
        // ExitStatus is 0 when the audio is the same and 1 otherwise, whatever the chunks or
        // metadata say.
        EXPECT_EQ(r.ExitStatus(), c.SameAudio ? 0 : 1);
        EXPECT_EQ(r.OffsetFrames, c.Offset);
        c.Check(r);
    }
}

// A 24-bit file against its 16-bit truncation: every difference is below the 16-bit step.
TEST(CompareFiles, TruncationTo16BitsDiffersBelowItsStep) {
    // low keeps the 16-bit-exact noise; only a gets the extra low byte.
    TSignal a = NoiseSignal(1, Frames);
    TSignal low = a;
    std::uint32_t seed = 3;
    for (std::size_t i = 0; i < Frames; ++i) {
        // A linear congruential step from a fixed seed, so the added bytes are the same on every
        // run.
        seed = seed * 1664525u + 1013904223u;
        // seed >> 24 is 0 to 255 and 8388608 is 2^23, so each sample grows by at most 255 /
        // 8388608, just under one 16-bit step of 1 / 32768.
        a[0][i] += double(seed >> 24) / 8388608.0; // the low byte a 16-bit file drops
    }
    TTempDir dir;
    const TCompareResult r = CompareFiles(dir.Write("a.wav", SignalWave(a, feInt24, Rate)),
                                          dir.Write("b.wav", SignalWave(low, feInt16, Rate)), {});
    EXPECT_FALSE(r.SameAudio);
    EXPECT_EQ(r.OffsetFrames, 0);
    // The top byte of the seed is zero only about once in 256 frames, so far more than 36,000 of
    // the 40,000 samples differ.
    EXPECT_GT(r.Channels[0].DifferingSamples, Frames * 9 / 10);
    // Every difference is below one 16-bit step, that is below about -90.3 dBFS.
    EXPECT_LT(r.Channels[0].MaxDifferenceDbfs(), 20 * std::log10(1 / 32768.0));
    EXPECT_GT(r.Channels[0].NullDepthDb(), 70);
}

// Regions join across gaps under 10 ms (80 frames at 8 kHz); the first 1,000 are listed and all
// are counted.
TEST(CompareFiles, RegionsJoinAcrossShortGapsAndAreCounted) {
    // 150,000 frames so the last of the spaced changes, at 2000 + 90 * 1499 = 136,910, fits.
    const TSignal a = NoiseSignal(1, 150000);
    TSignal b = a;
    // The gap counts unchanged frames between two changes: 1079 - 1000 - 1 = 78 and 1159 - 1079 -
    // 1 = 79, both under 80, so the three changes form one region from 1000 to 1159.
    for (std::size_t frame : {1000, 1079, 1159}) // gaps of 78 and 79 frames: one region
        b[0][frame] += 1 / 32768.0;
    b[0][1240] += 1 / 32768.0; // a gap of 80 frames: 10 ms, a region of its own
    // Changes 90 frames apart leave gaps of 89, so each is its own region: 1 + 1 + 1500 = 1502
    // regions counted, of which only the first 1,000 are listed.
    for (std::size_t k = 0; k < 1500; ++k)
        b[0][2000 + 90 * k] += 1 / 32768.0;
    TTempDir dir;
    const TCompareResult r =
        CompareFiles(dir.Write("a.wav", SignalWave(a, feInt16, Rate)),
                     dir.Write("b.wav", SignalWave(b, feInt16, Rate)), {std::int64_t(0), 60});
    ASSERT_EQ(r.RegionCount, 1502u);
    ASSERT_EQ(r.Regions.size(), 1000u);
    EXPECT_EQ(r.Regions[0].Start, 1000u);
    EXPECT_EQ(r.Regions[0].End, 1159u);
    EXPECT_EQ(r.Regions[1].Start, 1240u);
    EXPECT_EQ(r.Regions[1].End, 1240u);
    EXPECT_EQ(r.Regions[2].Start, 2000u);
    EXPECT_EQ(r.OffsetSource, osGiven);
}

// Equal bytes are not decoded, yet A's level (and so the null depth) counts every frame: one
// change far into a file longer than a block.
TEST(CompareFiles, NullDepthCountsTheFramesSkippedAsEqualBytes) {
    // 300,000 frames, longer than one block, so most of the file is equal bytes skipped without
    // decoding.
    const std::size_t frames = 300000;
    const TSignal a = NoiseSignal(2, frames);
    TSignal b = a;
    // One change of 100 steps near the end, in the last block.
    b[0][frames - 10] += 100 / 32768.0;
    TTempDir dir;
    const TCompareResult r = CompareFiles(dir.Write("a.wav", SignalWave(a, feInt16, Rate)),
                                          dir.Write("b.wav", SignalWave(b, feInt16, Rate)), {});
    double sum = 0;
    for (double v : a[0])
        sum += v * v;
    const double rmsA = std::sqrt(sum / frames);
    // The difference is non-zero at one frame, so its RMS over all frames is (100 / 32768) /
    // sqrt(300000); the expected depth only holds if both RMS values count every frame, skipped
    // ones included.
    const double rmsDifference = (100 / 32768.0) / std::sqrt(double(frames));
    EXPECT_NEAR(r.Channels[0].NullDepthDb(), 20 * std::log10(rmsA / rmsDifference), 1e-9);
    EXPECT_EQ(r.Channels[0].FirstDifferingFrame, frames - 10);
}

// NaN equals NaN at the same place; against a number it is a difference counted apart.
TEST(CompareFiles, NotANumberAndInfinity) {
    TSignal a = NoiseSignal(1, 1000);
    // NaN and infinity at the same places in both files, stored as float so they survive writing.
    a[0][10] = std::nan("");
    a[0][20] = INFINITY;
    TSignal b = a;
    TTempDir dir;
    const std::string pathA = dir.Write("a.wav", SignalWave(a, feFloat32, Rate));
    TCompareResult r = CompareFiles(pathA, dir.Write("b.wav", SignalWave(b, feFloat32, Rate)), {});
    EXPECT_TRUE(r.SameAudio);
    // NaN against a number and +inf against -inf are both non-finite differences: counted in
    // DifferingSamples and NonFiniteDifferences but not measured, so MaxDifference stays 0.
    b[0][10] = 0.25;
    b[0][20] = -INFINITY;
    r = CompareFiles(pathA, dir.Write("b.wav", SignalWave(b, feFloat32, Rate)), {});
    EXPECT_FALSE(r.SameAudio);
    EXPECT_EQ(r.Channels[0].DifferingSamples, 2u);
    EXPECT_EQ(r.Channels[0].NonFiniteDifferences, 2u);
    EXPECT_EQ(r.Channels[0].MaxDifference, 0); // no finite difference to measure
}

// Real files from other projects' suites: each holds the same audio as itself, and one compared
// with the next (other encodings, rates, lengths, damage) gives a verdict or a reason.
TEST(CompareFiles, CorpusFilesAgainstThemselvesAndTheirNeighbours) {
    std::vector<std::string> files;
    // Collects every .wav under CORPORA_DIR recursively; the test is skipped when the folder is
    // missing or holds none.
    if (std::filesystem::is_directory(CORPORA_DIR))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(CORPORA_DIR))
            if (entry.is_regular_file() && entry.path().extension() == ".wav")
                files.push_back(entry.path().string());
    if (files.empty())
        GTEST_SKIP() << "no corpora at " << CORPORA_DIR;
    // Sorted so each file meets the same neighbour on every run, whatever order the directory
    // iteration gives.
    std::sort(files.begin(), files.end());
    std::vector<bool> readable;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const TCompareResult self = CompareFiles(file, file, {});
        // A file that cannot be read must name itself as the unreadable path; a readable one
        // compared with itself must report no difference of any kind.
        readable.push_back(self.Unreadable.empty());
        if (!readable.back()) {
            EXPECT_EQ(self.UnreadablePath, file);
            continue;
        }
        EXPECT_TRUE(self.SameAudio);
        EXPECT_TRUE(self.Chunks.empty());
        EXPECT_TRUE(self.Metadata.empty());
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file is compared with the next, the last with the first, so every file appears on
        // both sides once.
        const std::size_t j = (i + 1) % files.size();
        SCOPED_TRACE(files[i] + " against " + files[j]);
        const TCompareResult next = CompareFiles(files[i], files[j], {});
        // A pair is unreadable exactly when either file was unreadable on its own.
        EXPECT_EQ(next.Unreadable.empty(), readable[i] && readable[j]);
        if (next.SameAudio) {
            // Files judged to hold the same audio must agree in rate and frame count.
            EXPECT_TRUE(next.RateA == next.RateB && next.FramesA == next.FramesB);
        }
    }
    // At least 41 corpus files must be readable, so a corpus that silently fails to read does not
    // pass.
    EXPECT_GT(std::count(readable.begin(), readable.end(), true), 40);
}

} // namespace
