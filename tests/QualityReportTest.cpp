// The quality report: the digest, each channel's levels, the rules over the structure and the
// broadcast description, and the policy that weighs them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "report/AudioPass.h"
#include "report/BextRules.h"
#include "report/LevelMeter.h"
#include "report/Policy.h"
#include "report/QualityReport.h"
#include "report/StructureRules.h"
#include "wave/AudioFile.h"
#include "wave/WaveBytes.h"

namespace {

// Wraps raw test bytes into the audio file object that every report and pass reads, so the tests
// build all their input in memory.
TAudioFile FileOf(const TBytes& bytes) {
    return AudioFileOf(TFileBytes::Copy(bytes.data(), bytes.size()));
}

// Runs the whole report under the given policy, or the default-constructed one, which these tests
// treat as no policy at all. The result is dereferenced unchecked, so every file handed to this
// helper must yield a report.
TQualityReport ReportOf(const TBytes& bytes, const TPolicy& policy = {}) {
    TReportOptions options;
    options.Policy = policy;
    return *MakeQualityReport(FileOf(bytes), options);
}

// Each sample is cast to its unsigned 16-bit pattern, so negative values keep their
// two's-complement bits; for example, -16384 is written as 0xC000.
TBytes Int16Data(const std::vector<std::int16_t>& values) {
    TBytes data;
    for (std::int16_t v : values)
        PutU16(data, std::uint16_t(v));
    return data;
}

// One channel at 48000 Hz and 16 bits, encoding 1, holding only a fmt chunk and a data chunk.
// Across these tests, the Format arguments are encoding, channels, rate and bits.
TBytes MonoWave16(const std::vector<std::int16_t>& values) {
    return TWaveBytes()
        .Chunk("fmt ", TWaveBytes::Format(1, 1, 48000, 16))
        .Chunk("data", Int16Data(values))
        .Bytes();
}

// Returns the first rule with that id, or null when the report has none. The pointer points into
// report.Rules, so it is valid only while that report lives.
const TRuleResult* RuleOf(const TQualityReport& report, const std::string& id) {
    for (const TRuleResult& rule : report.Rules)
        if (rule.Id == id)
            return &rule;
    return nullptr;
}

// MD5 of the data chunk's bytes alone, against digests computed elsewhere, and against the
// digest an MD5 chunk keeps.
TEST(QualityReport, DigestsTheDataChunkBytesAlone) {
    struct TCase {
        const char* Name;
        TBytes File;
        const char* Md5;
        bool CutShort;
    };
    // An 8-bit, 8000 Hz mono format shared by the first three cases.
    const TBytes fmt8 = TWaveBytes::Format(1, 1, 8000, 8);
    // The third argument to Chunk is the declared size. The first case declares 3 bytes and adds a
    // pad byte, so the digest must leave the pad out. The cut-short case declares 6 with only 3
    // present, so it digests those 3 and expects the same digest as the first case.
    const std::vector<TCase> cases = {
        {"three bytes, padded",
         TWaveBytes().Chunk("fmt ", fmt8).Chunk("data", {'a', 'b', 'c', 0}, 3).Bytes(),
         "900150983cd24fb0d6963f7d28e17f72", false},
        {"empty data", TWaveBytes().Chunk("fmt ", fmt8).Chunk("data", {}).Bytes(),
         "d41d8cd98f00b204e9800998ecf8427e", false},
        {"cut short: the bytes present",
         TWaveBytes().Chunk("fmt ", fmt8).Chunk("data", {'a', 'b', 'c'}, 6).Bytes(),
         "900150983cd24fb0d6963f7d28e17f72", true},
        {"16-bit frames", MonoWave16({0, 0, 16384, -16384, 32767, 32767, 32767, 0}),
         "3f7ab90ad5b602df6ba5590886df4768", false},
    };
    // With no MD5 chunk, Stored stays empty while Computed is filled in every case, empty data
    // included.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TQualityReport report = ReportOf(c.File);
        ASSERT_TRUE(report.Md5.Computed);
        EXPECT_EQ(Md5Text(*report.Md5.Computed), c.Md5);
        EXPECT_EQ(report.Md5.CutShort, c.CutShort);
        EXPECT_FALSE(report.Md5.Stored);
    }
}

TEST(QualityReport, MD5ChunkAgreesOrFails) {
    const TBytes data = Int16Data({1, 2, 3, 4});
    // The digest of those eight bytes, as another tool computes it.
    const TBytes good = {0x01, 0x5b, 0x3a, 0x75, 0x99, 0xfc, 0x89, 0x44,
                         0x9a, 0xef, 0xe5, 0x27, 0x91, 0xd5, 0xf2, 0x1b};
    // Flipping the lowest bit of the first byte gives a digest that must disagree.
    TBytes bad = good;
    bad[0] ^= 1;
    // Each pass builds the same file with a different MD5 chunk and expects agreement for the good
    // digest only.
    for (const auto& [stored, agree] : {std::pair{good, true}, std::pair{bad, false}}) {
        const TBytes file = TWaveBytes()
                                .Chunk("fmt ", TWaveBytes::Format(1, 1, 48000, 16))
                                .Chunk("data", data)
                                .Chunk("MD5 ", stored)
                                .Bytes();
        const TQualityReport report = ReportOf(file);
        ASSERT_TRUE(report.Md5.Stored);
        EXPECT_EQ(report.Md5.Agree(), agree);
        const TRuleResult* rule = RuleOf(report, "md5.mismatch");
        ASSERT_NE(rule, nullptr);
        // The md5.mismatch rule is reported in both cases, passing on agreement and failing
        // otherwise. It points at the "MD5 " chunk, whose four-character id ends in a space.
        EXPECT_EQ(rule->Verdict, agree ? vdPass : vdFail);
        EXPECT_EQ(rule->Where.Chunk, "MD5 ");
        // A failing rule turns the overall verdict to fail, yet FailsRun stays false when no
        // policy is given.
        EXPECT_EQ(report.Verdict == vdFail, !agree);
        EXPECT_FALSE(report.FailsRun); // no policy: nothing fails the run
    }
}

// Levels of a small channel, against values computed by hand: min, max, peak and RMS in
// dBFS, DC offset, crest factor, a clipped run, silence at both ends, the bits in use.
TEST(QualityReport, LevelsOfOneChannel) {
    // Worked values, with full scale 32768. The peak 32767 gives 20·log10(32767/32768) ≈ -0.000265
    // dB. The squares sum to 2·16384² + 3·32767² = 3757899779; the mean over 8 frames, divided by
    // 32768², is about 0.4375, so the RMS is about 0.6614, or -3.59 dB. The sum 98301 over 8
    // frames over 32768 is the DC offset, 0.37499. Crest is peak over RMS: 0.99997 / 0.6614 ≈
    // 1.512.
    const TQualityReport report =
        ReportOf(MonoWave16({0, 0, 16384, -16384, 32767, 32767, 32767, 0}));
    ASSERT_TRUE(report.Measured);
    ASSERT_EQ(report.Levels.Channels.size(), 1u);
    const TChannelLevels& l = report.Levels.Channels[0];
    EXPECT_EQ(l.Min, -16384);
    EXPECT_EQ(l.Max, 32767);
    EXPECT_NEAR(l.PeakDbfs, -0.00026507636037961915, 1e-12);
    EXPECT_NEAR(l.RmsDbfs, -3.590446633734998, 1e-12);
    EXPECT_NEAR(l.DcOffset, 0.3749885559082031, 1e-15);
    EXPECT_NEAR(l.Crest, 1.5118513006009495, 1e-12);
    // 32767 at frames 4 to 6 makes one clipped run of 3 samples. Frames 0 and 1 are the leading
    // silence and frame 7 the trailing silence.
    EXPECT_EQ(l.ClippedRuns, 1u);
    EXPECT_EQ(l.ClippedSamples, 3u);
    EXPECT_EQ(l.SilenceHeadFrames, 2u);
    EXPECT_EQ(l.SilenceTailFrames, 1u);
    EXPECT_EQ(l.BitsInUse, 16);
    ASSERT_EQ(report.Levels.Runs.size(), 1u);
    // Runs record where each clip starts, and level.clipping warns at that first frame, 4.
    EXPECT_EQ(report.Levels.Runs[0].First, 4u);
    const TRuleResult* clipping = RuleOf(report, "level.clipping");
    ASSERT_NE(clipping, nullptr);
    EXPECT_EQ(clipping->Verdict, vdWarn);
    EXPECT_EQ(clipping->Where.Frame, 4u);
}

// A 24-bit file whose low 8 bits are always 0 holds 16; silence has no level.
TEST(QualityReport, BitsInUseAndSilence) {
    TBytes data;
    // Each value is written as three little-endian bytes. All three values have a zero low byte,
    // including -0x5600, whose pattern is 0xFFAA00, so only the top 16 bits vary.
    for (std::int32_t v : {0x123500, -0x5600, 0x7F0000}) {
        data.push_back(std::uint8_t(v));
        data.push_back(std::uint8_t(v >> 8));
        data.push_back(std::uint8_t(v >> 16));
    }
    const TQualityReport wide = ReportOf(TWaveBytes()
                                             .Chunk("fmt ", TWaveBytes::Format(1, 1, 48000, 24))
                                             .Chunk("data", data)
                                             .Bytes());
    EXPECT_EQ(wide.Levels.Channels.at(0).BitsInUse, 16);
    // Using fewer bits than the format declares is a warning, not a failure.
    EXPECT_EQ(RuleOf(wide, "level.bits-in-use")->Verdict, vdWarn);

    // An all-zero channel has a peak of negative infinity in dBFS. Every frame counts as both head
    // and tail silence, and no bit is in use.
    const TQualityReport silent = ReportOf(MonoWave16({0, 0, 0}));
    const TChannelLevels& s = silent.Levels.Channels.at(0);
    EXPECT_TRUE(std::isinf(s.PeakDbfs) && s.PeakDbfs < 0);
    EXPECT_EQ(s.SilenceHeadFrames, 3u);
    EXPECT_EQ(s.SilenceTailFrames, 3u);
    EXPECT_EQ(s.BitsInUse, 0);
    EXPECT_EQ(RuleOf(silent, "level.silence")->Verdict, vdWarn);
}

// Float data: values that are not numbers, infinite or beyond full scale are counted, and
// the levels are of the finite values.
TEST(QualityReport, FloatValuesThatAreNotAudio) {
    TBytes data;
    // Floats are stored by their bit pattern; encoding 3 below marks the data as float.
    for (float v : {0.5f, NAN, INFINITY, 1.5f, -1.0f, -0.25f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutU32(data, bits);
    }
    const TQualityReport report = ReportOf(TWaveBytes()
                                               .Chunk("fmt ", TWaveBytes::Format(3, 1, 48000, 32))
                                               .Chunk("data", data)
                                               .Bytes());
    const TChannelLevels& l = report.Levels.Channels.at(0);
    EXPECT_EQ(l.NaN, 1u);
    EXPECT_EQ(l.Inf, 1u);
    // -1.0 is exactly full scale and is not counted, while 1.5 and infinity are. So an over is a
    // magnitude strictly beyond 1, and infinity counts both as infinite and as an over.
    EXPECT_EQ(l.Overs, 2u); // 1.5 and infinity
    // Bits in use is not measured for float data and stays 0.
    EXPECT_FALSE(l.BitsInUse);
    // Invalid floats fail while overs only warn; messages number channels from 1.
    EXPECT_EQ(RuleOf(report, "level.float-invalid")->Verdict, vdFail);
    EXPECT_EQ(RuleOf(report, "level.float-invalid")->Message,
              "channel 1 holds 1 NaN value and 1 infinite value.");
    EXPECT_EQ(RuleOf(report, "level.float-overs")->Verdict, vdWarn);
    EXPECT_EQ(RuleOf(report, "level.float-overs")->Message,
              "channel 1 holds 2 values beyond full scale.");
}

// A rule that fails names where: the first NaN or infinity, the first over, the first and last
// silent frame, the true peak's frame, each with its channel; a finding of a whole channel
// (DC offset, bits in use) names the channel and no frame.
TEST(QualityReport, EveryRuleNamesItsPlace) {
    TBytes floats;
    // NaN sits at index 2, infinity at 3 and 1.5 at 4. So the first invalid value is frame 2, and
    // the first over is frame 3, the infinity.
    for (float v : {0.5f, 0.25f, NAN, INFINITY, 1.5f, 0.0f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutU32(floats, bits);
    }
    // One second at a quiet level of 4, with a single spike of 30000 at frame 30001. That spike is
    // about -0.77 dBFS, well above the -10 limit set below, so level.true-peak must name frame
    // 30001.
    std::vector<std::int16_t> impulse(48000, 4);
    impulse[30001] = 30000;
    // Even frames hold 3840 and odd frames 4352. The mean is 4096, which is 0.125 of full scale,
    // and both values end in a zero byte.
    std::vector<std::int16_t> offset(100);
    for (std::size_t i = 0; i < offset.size(); ++i)
        offset[i] = std::int16_t(4096 + (i % 2 ? 256 : -256)); // the low 8 bits always 0
    // Only the true-peak limit is set; every other rule keeps its default.
    TPolicy policy;
    policy.TruePeakMax = -10;
    policy.TruePeakMaxGiven = true;
    // Frame and LastFrame are empty where a finding concerns a whole channel. Channel is
    // zero-based, unlike the messages.
    struct TCase {
        const char* Id;
        TBytes File;
        std::optional<std::uint64_t> Frame, LastFrame;
        int Channel;
    } cases[] = {
        {"level.float-invalid",
         TWaveBytes()
             .Chunk("fmt ", TWaveBytes::Format(3, 1, 48000, 32))
             .Chunk("data", floats)
             .Bytes(),
         2, std::nullopt, 0},
        {"level.float-overs",
         TWaveBytes()
             .Chunk("fmt ", TWaveBytes::Format(3, 1, 48000, 32))
             .Chunk("data", floats)
             .Bytes(),
         3, std::nullopt, 0},
        {"level.silence", MonoWave16(std::vector<std::int16_t>(50)), 0, 49, 0},
        {"level.true-peak", MonoWave16(impulse), 30001, std::nullopt, 0},
        {"level.dc-offset", MonoWave16(offset), std::nullopt, std::nullopt, 0},
        {"level.bits-in-use", MonoWave16(offset), std::nullopt, std::nullopt, 0},
    };
    // Each file is judged under the same policy. The rule must not pass, and its place must match
    // the case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        const TQualityReport report = ReportOf(c.File, policy);
        const TRuleResult* rule = RuleOf(report, c.Id);
        ASSERT_NE(rule, nullptr);
        EXPECT_NE(rule->Verdict, vdPass) << rule->Message;
        EXPECT_EQ(rule->Where.Frame, c.Frame);
        EXPECT_EQ(rule->Where.LastFrame, c.LastFrame);
        EXPECT_EQ(rule->Where.Channel, c.Channel);
    }
    // The limit as the policy writes it, the measure to its decimals.
    EXPECT_EQ(RuleOf(ReportOf(MonoWave16(offset)), "level.dc-offset")->Message,
              "The DC offset of channel 1 is 0.125000 of full scale, beyond 0.01.");
}

// A rule that fails on many channels is one finding listing them (a header may claim 65,535
// silent channels), placed where it is first met; a single channel keeps its own sentence.
TEST(QualityReport, ManyChannelsFailingARuleAreOneFinding) {
    struct TCase {
        int Channels;
        // Zero-based indexes of the channels given a nonzero level.
        std::vector<int> Loud; // the channels that are not silent
        const char* Message;
    } cases[] = {
        {1000, {3, 4}, "Channels 1-3, 6-1000 hold digital silence only; channel 1 holds "},
        {3, {0, 2}, "channel 2 holds digital silence only."},
        {4, {0, 3}, "Channels 2, 3 hold digital silence only; channel 2 holds "},
    };
    // Worked cases, with messages numbering channels from 1. With 1000 channels and loud indexes 3
    // and 4, channels 4 and 5 are loud, so the silent ones read "1-3, 6-1000". With 3 channels
    // only channel 2 is silent, and it gets the single-channel sentence. With 4 channels, the
    // silent channels 2 and 3 are listed with a comma rather than a range.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        // Four frames of every channel, all at 128, which is zero for 8-bit data.
        TBytes data(std::size_t(c.Channels) * 4, 128); // 8-bit: 128 is 0
        for (int loud : c.Loud)
            for (int frame = 0; frame < 4; ++frame)
                data[std::size_t(frame * c.Channels + loud)] = 200;
        const TQualityReport report =
            ReportOf(TWaveBytes()
                         .Chunk("fmt ", TWaveBytes::Format(1, std::uint16_t(c.Channels), 8000, 8))
                         .Chunk("data", data)
                         .Bytes());
        const auto silent =
            std::count_if(report.Rules.begin(), report.Rules.end(),
                          [](const TRuleResult& r) { return r.Id == "level.silence"; });
        // However many channels are silent, exactly one level.silence rule appears, placed at
        // frame 0 where the silence begins.
        EXPECT_EQ(silent, 1);
        const TRuleResult* rule = RuleOf(report, "level.silence");
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->Message.rfind(c.Message, 0), 0u) << rule->Message;
        EXPECT_EQ(rule->Where.Frame, 0u);
        // Levels are still kept per channel, one entry for each.
        EXPECT_EQ(report.Levels.Channels.size(), std::size_t(c.Channels));
    }
}

// However the pass splits the file among its threads, the levels are the same: runs that
// cross a part's edge are joined, a part entirely at full scale carries its run on.
TEST(QualityReport, LevelsDoNotDependOnTheSplit) {
    std::vector<std::int16_t> left, right;
    // A linear congruential generator with a fixed seed produces the same data on every run.
    std::uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // kind is the top four bits of the seed, 0 to 15. A quarter of the left samples are 32767
        // and an eighth are -32768; the rest take the upper 16 bits of the seed. The left channel
        // therefore holds many short clipped runs at both extremes.
        const int kind = int(seed >> 28);
        left.push_back(kind < 4   ? std::int16_t(32767)
                       : kind < 6 ? std::int16_t(-32768)
                                  : std::int16_t(seed >> 16));
        // The right channel is -32768 for frames 101 to 3999, one run of 3899 samples, with values
        // 0 to 2 around it.
        right.push_back(i > 100 && i < 4000 ? std::int16_t(-32768) : std::int16_t(i % 3));
    }
    TBytes data;
    // Left and right samples are interleaved frame by frame.
    for (std::size_t i = 0; i < left.size(); ++i) {
        PutU16(data, std::uint16_t(left[i]));
        PutU16(data, std::uint16_t(right[i]));
    }
    const TAudioFile file = FileOf(TWaveBytes()
                                       .Chunk("fmt ", TWaveBytes::Format(1, 2, 48000, 16))
                                       .Chunk("data", data)
                                       .Bytes());
    const TAudioSamples samples(file.Bytes, file.Facts);
    // Runs one pass with a fresh meter, using the given part size in frames and thread count, and
    // returns that meter's levels.
    const auto levelsWith = [&](std::uint64_t partFrames, int threads) {
        TLevelMeter meter(3);
        TPassSetup setup;
        setup.Samples = &samples;
        setup.Listeners = {&meter};
        setup.PartFrames = partFrames;
        setup.Threads = threads;
        EXPECT_TRUE(RunAudioPass(setup, PassFormatOf(samples, file.Facts.Format)));
        return meter.Result();
    };
    // 2^20 frames exceeds the 5000 present, so one thread sees the whole file. This is the
    // reference every split must match.
    const TLevels whole = levelsWith(1 << 20, 1);
    EXPECT_EQ(whole.Channels[1].ClippedRuns, 1u);
    EXPECT_EQ(whole.Channels[1].ClippedSamples, 3899u);
    EXPECT_GT(whole.Channels[0].ClippedRuns, 10u);
    // Part sizes of 1, 2, 3 and 7 frames put run edges inside parts. Sizes of 64 and 999 cut the
    // long right run into several parts that lie wholly at full scale; for 999, the parts starting
    // at 999, 1998 and 2997 are entirely inside it.
    for (std::uint64_t part : {1u, 2u, 3u, 7u, 64u, 999u}) {
        SCOPED_TRACE(part);
        const TLevels split = levelsWith(part, 2);
        for (int c = 0; c < 2; ++c) {
            const TChannelLevels &a = whole.Channels[std::size_t(c)],
                                 &b = split.Channels[std::size_t(c)];
            EXPECT_EQ(a.Min, b.Min);
            EXPECT_EQ(a.Max, b.Max);
            // The RMS is compared exactly, not with a tolerance, so the meter's result must not
            // change with how the frames are divided.
            EXPECT_EQ(a.RmsDbfs, b.RmsDbfs);
            EXPECT_EQ(a.ClippedRuns, b.ClippedRuns);
            EXPECT_EQ(a.ClippedSamples, b.ClippedSamples);
            EXPECT_EQ(a.SilenceHeadFrames, b.SilenceHeadFrames);
            EXPECT_EQ(a.SilenceTailFrames, b.SilenceTailFrames);
        }
        // Runs must match in count, order, start, length and channel.
        ASSERT_EQ(whole.Runs.size(), split.Runs.size());
        for (std::size_t r = 0; r < whole.Runs.size(); ++r) {
            EXPECT_EQ(whole.Runs[r].First, split.Runs[r].First);
            EXPECT_EQ(whole.Runs[r].Length, split.Runs[r].Length);
            EXPECT_EQ(whole.Runs[r].Channel, split.Runs[r].Channel);
        }
    }
}

// A broadcast description with every field as archives want it; each case breaks one.
struct TBextFields {
    // The defaults pass every bext rule: 2024-02-29 is a valid leap day and 23:59:59 is the last
    // valid time of day.
    std::string Description = "Take 3", Originator = "Field recorder", Reference = "REF0001";
    std::string Date = "2024-02-29", Time = "23:59:59";
    std::uint16_t Version = 1;
    TBytes Umid = TBytes(64, 0);
    // Two coding-history lines, each ended by CR LF.
    std::string History =
        "A=PCM,F=48000,W=24,M=stereo,T=original\r\nA=PCM,F=48000,W=24,M=stereo\r\n";
    // Runs after every field is written, so a case can set bytes the fields cannot express.
    std::function<void(TBytes&)> Patch; // a last change to the body's bytes

    TBytes Body() const {
        // The 602-byte fixed part, zeroed so that each text field ends in zeros. The fields sit
        // at: description 0, originator 256, reference 288, date 320, time 330, the version as two
        // little-endian bytes at 346, and the 64-byte UMID at 348.
        TBytes body(602, 0);
        const auto put = [&](std::size_t at, const std::string& text) {
            // Copies the text without a terminating zero; the zeroed body supplies one when the
            // text is shorter than its field.
            std::memcpy(body.data() + at, text.data(), text.size());
        };
        put(0, Description);
        put(256, Originator);
        put(288, Reference);
        put(320, Date);
        put(330, Time);
        body[346] = std::uint8_t(Version);
        body[347] = std::uint8_t(Version >> 8);
        std::memcpy(body.data() + 348, Umid.data(), 64);
        // Appends the coding history after the fixed part.
        PutText(body, History);
        if (Patch)
            Patch(body);
        return body;
    }
};

TEST(QualityReport, BroadcastDescriptionRules) {
    // Builds a LIST chunk of type INFO with one ICRD entry, whose size counts a terminating zero,
    // padded to an even length. It then keeps only the verdicts of rules whose ids begin with
    // "bext." or "info.". Results are keyed by id, so a repeated id keeps its last verdict.
    const auto verdicts = [](const TBextFields& fields, const std::string& icrd = "2024-05-01") {
        TBytes info;
        PutText(info, "INFO");
        PutText(info, "ICRD");
        PutU32(info, std::uint32_t(icrd.size() + 1));
        PutText(info, icrd);
        info.push_back(0);
        if (info.size() % 2)
            info.push_back(0);
        const TBytes file = TWaveBytes()
                                .Chunk("fmt ", TWaveBytes::Format(1, 1, 48000, 16))
                                .Chunk("bext", fields.Body())
                                .Chunk("LIST", info)
                                .Chunk("data", Int16Data({1, -1}))
                                .Bytes();
        std::map<std::string, TVerdict> result;
        for (const TRuleResult& rule : ReportOf(file).Rules)
            if (rule.Id.rfind("bext.", 0) == 0 || rule.Id.rfind("info.", 0) == 0)
                result[rule.Id] = rule.Verdict;
        return result;
    };
    const std::map<std::string, TVerdict> good = verdicts({});
    // Each of these rules must be reported and pass on the defaults.
    for (const char* id :
         {"bext.description-length", "bext.originator-length", "bext.originator-reference-length",
          "bext.ascii", "bext.origination-date", "bext.origination-time", "bext.version",
          "bext.umid", "bext.coding-history", "info.icrd-date"}) {
        ASSERT_TRUE(good.count(id)) << id;
        EXPECT_EQ(good.at(id), vdPass) << id;
    }

    struct TCase {
        const char* Rule;
        std::function<void(TBextFields&)> Break;
    };
    // Each case breaks one rule. The three length cases put a nonzero byte after the text ends:
    // byte 10 after "Take 3", the last byte of the 32-byte originator, and byte 20 of the
    // reference. The other cases change a single field's value.
    const std::vector<TCase> cases = {
        {"bext.description-length",
         [](TBextFields& f) { f.Patch = [](TBytes& b) { b[10] = 'x'; }; }},
        {"bext.originator-length",
         [](TBextFields& f) { f.Patch = [](TBytes& b) { b[256 + 31] = 'x'; }; }},
        {"bext.originator-reference-length",
         [](TBextFields& f) { f.Patch = [](TBytes& b) { b[288 + 20] = 'y'; }; }},
        {"bext.ascii", [](TBextFields& f) { f.Description = "Caf\xc3\xa9"; }},
        {"bext.origination-date", [](TBextFields& f) { f.Date = "2023-02-29"; }},
        {"bext.origination-date", [](TBextFields& f) { f.Date = "2024/05/01"; }},
        {"bext.origination-time", [](TBextFields& f) { f.Time = "24:00:00"; }},
        {"bext.origination-time", [](TBextFields& f) { f.Time = "12-30-00"; }},
        {"bext.version", [](TBextFields& f) { f.Version = 3; }},
        {"bext.umid", [](TBextFields& f) { f.Umid[0] = 0x42; }},
        {"bext.coding-history", [](TBextFields& f) { f.History = "A=PCM,F=48000\n"; }},
        {"bext.coding-history", [](TBextFields& f) { f.History = "A=PCM,Q=9\r\n"; }},
    };
    for (const TCase& c : cases) {
        TBextFields fields;
        // Break changes one field of a fresh default set before the body is built.
        c.Break(fields);
        const auto result = verdicts(fields);
        ASSERT_TRUE(result.count(c.Rule)) << c.Rule;
        EXPECT_EQ(result.at(c.Rule), vdWarn) << c.Rule;
        // Only the rule broken fails.
        // (Version 3 carries loudness fields too, stated as 0 here.)
        for (const auto& [id, verdict] : result) {
            if (id != c.Rule && id != "bext.loudness") {
                EXPECT_EQ(verdict, vdPass) << c.Rule << " broke " << id;
            }
        }
    }
    // A month of 13 warns, while a year given alone is an accepted date.
    EXPECT_EQ(verdicts({}, "2024-13-01").at("info.icrd-date"), vdWarn);
    EXPECT_EQ(verdicts({}, "2024").at("info.icrd-date"), vdPass);

    // A SMPTE UMID passes.
    TBextFields smpte;
    // A UMID beginning with these 13 bytes and filled out to 64 with 0x11 passes.
    smpte.Umid = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D, 0x20, 0x13};
    smpte.Umid.resize(64, 0x11);
    EXPECT_EQ(verdicts(smpte).at("bext.umid"), vdPass);

    // A stated loudness that differs from the audio's is said with its unit.
    TBextFields stated;
    // Version 2, with the four 16-bit fields from 414 to 421 set as below.
    stated.Version = 2;
    stated.Patch = [](TBytes& b) {
        for (std::size_t at = 414; at < 422; at += 2) { // range and the maxima: not given
            // The bytes FF 7F make each field 0x7FFF when read little-endian.
            b[at] = 0xFF;
            b[at + 1] = 0x7F;
        }
    }; // the loudness value stays 0.00
    // This file has no LIST chunk, only the format, the bext chunk and two samples.
    const TBytes file = TWaveBytes()
                            .Chunk("fmt ", TWaveBytes::Format(1, 1, 48000, 16))
                            .Chunk("bext", stated.Body())
                            .Chunk("data", Int16Data({1, -1}))
                            .Bytes();
    const TQualityReport report = ReportOf(file);
    const auto loudness =
        std::find_if(report.Rules.begin(), report.Rules.end(),
                     [](const TRuleResult& r) { return r.Id == "bext.loudness"; });
    ASSERT_NE(loudness, report.Rules.end());
    // The message must begin with the stated value and its LUFS unit, and end with the audio's
    // measured value in LUFS.
    EXPECT_EQ(loudness->Message.rfind("The bext chunk states LoudnessValue 0.00 LUFS where the "
                                      "audio's is ",
                                      0),
              0u)
        << loudness->Message;
    EXPECT_EQ(loudness->Message.substr(loudness->Message.size() - 6), " LUFS.");
}

// Every problem the reading of the structure and of the metadata finds has an id of its own
// family, never the catch-all.
TEST(QualityReport, ReadingProblemsHaveStableIds) {
    struct TCase {
        const char* Problem;
        bool Metadata;
        const char* Id;
    };
    // Each problem text, together with whether it came from reading metadata, maps to a specific
    // id. The metadata problems fall in the meta family; the others fall in structure or format.
    const std::vector<TCase> cases = {
        {"Not a WAV file: it starts with 'OggS'.", false, "structure.not-wave"},
        {"The file is empty.", false, "structure.not-wave"},
        {"There is no data chunk.", false, "structure.no-data"},
        {"The data chunk declares 1000 bytes but the file ends after 10; the frames present are "
         "taken.",
         false, "structure.data-cut-short"},
        {"The 'LIST' chunk declares 500 bytes but the file ends after 20.", false,
         "structure.chunk-cut-short"},
        {"The 'junk' chunk of odd size 3 is not followed by its pad byte.", false,
         "structure.pad-byte"},
        {"The RIFF size says 100 bytes follow its header, but the file has 90.", false,
         "structure.riff-size"},
        {"The byte rate says 1 but rate x block align is 176400.", false, "format.byte-rate"},
        {"The data chunk's size is a placeholder (4294967295); the data is taken to the end of the "
         "file: 8 bytes.",
         false, "structure.data-size-placeholder"},
        {"The encoding 0x0055 is not one this program decodes.", false, "structure.encoding"},
        {"LIST/INFO entry INAM has no zero at its end.", true, "meta.info"},
        {"The bext chunk has 100 bytes, fewer than the 602 of its fields.", true, "meta.bext"},
        {"The iXML text is not well-formed XML; it is shown as it is.", true, "meta.xml"},
        {"The smpl chunk lists 3 loops but has room for 1.", true, "meta.sampler"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProblemRuleId(c.Problem, c.Metadata), c.Id) << c.Problem;
}

TEST(QualityReport, PolicyReadsItsKeys) {
    // The raw string spans lines, so the line numbers in errors count from its first line.
    const TPolicy policy = ParsePolicy(R"({"expect": {"sampleRate": 48000, "bitsPerSample": 24,
        "channels": 2, "chunks": ["bext"], "loudness": {"target": -23, "tolerance": 1},
        "truePeakMax": -1.0, "clipping": false},
        "rules": {"level.dc-offset": "off", "bext.description-length": "error", "meta.*": "info"},
        "thresholds": {"clipRunLength": 5, "dcOffsetMax": 0.001}})");
    // Given records that a policy was parsed.
    EXPECT_TRUE(policy.Given);
    EXPECT_EQ(policy.SampleRate, 48000u);
    EXPECT_EQ(policy.BitsPerSample, 24);
    EXPECT_EQ(policy.Channels, 2);
    EXPECT_EQ(policy.Chunks, std::vector<std::string>{"bext"});
    EXPECT_EQ(policy.LoudnessTarget, -23);
    EXPECT_EQ(policy.TruePeakMax, -1.0);
    EXPECT_EQ(policy.Clipping, false);
    EXPECT_EQ(policy.ClipRunLength, 5u);
    // "off" yields no severity at all. The wildcard "meta.*" covers meta.info, and an id the
    // policy never names keeps the default passed in.
    EXPECT_EQ(policy.SeverityOf("level.dc-offset", svWarning), std::nullopt);
    EXPECT_EQ(policy.SeverityOf("bext.description-length", svWarning), svError);
    EXPECT_EQ(policy.SeverityOf("meta.info", svWarning), svInfo);
    EXPECT_EQ(policy.SeverityOf("bext.version", svWarning), svWarning);

    // Refusals name the line and the reason.
    struct TCase {
        const char* Text;
        int Line;
        const char* Reason;
    };
    const std::vector<TCase> refusals = {
        {"{\n  \"rules\": {\n    \"level.nope\": \"error\"}}", 3, "unknown rule \"level.nope\""},
        {"{\"expect\": {\n\"sampleRate\": \"48k\"}}", 2, "\"sampleRate\" must be a number"},
        {"{\"rules\": {\"md5.mismatch\": \"fatal\"}}", 1, "takes \"error\""},
        {"{\"expect\": {}, \n\n \"colour\": 1}", 3, "unknown key \"colour\""},
        {"{\"expect\": {\"sampleRate\": 48000,}}", 1, "not valid JSON"},
        {"[1, 2]", 1, "a policy is a JSON object"},
        {"{\"expect\":\n {\"bitsPerSample\": 24.5}}", 2, "whole number"},
        {"{\"expect\": {\"encoding\": \"PCM\"}}", 1, "unknown encoding \"PCM\" (pcm, float, "},
        {"{\"expect\": {\"loudness\": {\"target\": 3}}}", 1, "\"target\" must be from -100 to 0"},
        {"{\"thresholds\": {\"clipRunLength\": 0}}", 1, "must be from 1 to 1000000000"},
        {"{\"expect\": {\"sampleRate\": 48000,\n  \"sampleRate\": 44100}}", 2,
         "\"sampleRate\" is given twice (first on line 1)"},
        {"{\"rules\": {},\n\"rules\": {}}", 2, "\"rules\" is given twice"},
    };
    // Parsing each of these must throw TPolicyError; returning a policy counts as a test failure.
    for (const TCase& c : refusals) {
        try {
            ParsePolicy(c.Text);
            ADD_FAILURE() << "taken: " << c.Text;
        } catch (const TPolicyError& error) {
            EXPECT_EQ(error.Line, c.Line) << c.Text;
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
}

// A policy's expectations are errors that fail the run; without a policy nothing does.
TEST(QualityReport, PolicyWeighsTheRules) {
    // 48000 Hz mono with 32767 at frames 1 to 4, a clipped run of 4 samples.
    const TBytes file = MonoWave16({100, 32767, 32767, 32767, 32767, -200});
    // With no policy, no expect.* rule appears and nothing fails the run.
    const TQualityReport plain = ReportOf(file);
    EXPECT_FALSE(plain.FailsRun);
    EXPECT_EQ(RuleOf(plain, "expect.sample-rate"), nullptr);

    TPolicy policy =
        ParsePolicy(R"({"expect": {"sampleRate": 44100, "channels": 1, "chunks": ["bext"]},
                                     "rules": {"level.clipping": "off"}})");
    // The expected rate of 44100 mismatches the file's 48000, and the missing bext chunk fails,
    // while the single channel matches. Switching level.clipping off removes the rule from the
    // report entirely.
    const TQualityReport judged = ReportOf(file, policy);
    EXPECT_TRUE(judged.FailsRun);
    EXPECT_EQ(judged.Verdict, vdFail);
    EXPECT_EQ(RuleOf(judged, "expect.sample-rate")->Verdict, vdFail);
    EXPECT_EQ(RuleOf(judged, "expect.channels")->Verdict, vdPass);
    EXPECT_EQ(RuleOf(judged, "expect.chunks")->Verdict, vdFail);
    EXPECT_EQ(RuleOf(judged, "level.clipping"), nullptr);

    // Expecting no clipping raises level.clipping to an error, which fails the run.
    policy = ParsePolicy(R"({"expect": {"clipping": false, "sampleRate": 48000}})");
    const TQualityReport clipped = ReportOf(file, policy);
    EXPECT_EQ(RuleOf(clipped, "level.clipping")->Severity, svError);
    EXPECT_TRUE(clipped.FailsRun);
    // With a clip run length of 5, the run of 4 is too short to count, so clipping passes. By
    // contrast, the default limit counted the run of 3 in LevelsOfOneChannel.
    policy = ParsePolicy(R"({"thresholds": {"clipRunLength": 5}})");
    EXPECT_EQ(RuleOf(ReportOf(file, policy), "level.clipping")->Verdict, vdPass);
}

} // namespace
