// Waveform summaries: the scaling rule as a table, the summary against a brute-force scan of
// the same values for every source width, 1 to 8 channels, both output widths, with and
// without split channels and a partial last block; the binary and JSON files byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "peaks/MakePeaks.h"
#include "peaks/PeaksBinary.h"
#include "peaks/PeaksFromExtremes.h"
#include "peaks/PeaksJson.h"
#include "peaks/PeaksListener.h"
#include "peaks/PeaksScale.h"
#include "report/AudioPass.h"
#include "wave/AudioSamples.h"
#include "wave/WaveBytes.h"

namespace {

// A source of one encoding: its values, frame by frame, kept as numbers beside its bytes.
struct TSource {
    int Bits = 16; // 8, 16, 24, or 32 for float
    bool Float = false;
    int Channels = 1;
    std::vector<double> Values; // interleaved
    TBytes File;
};

// Writes one sample of `value` in the file's encoding. Float values are copied bit for bit into a
// 32-bit word, so no aliasing cast is needed. 8-bit samples are stored offset by 128, so -128
// becomes byte 0 and 127 becomes 255. Wider integers are written low byte first, Bits/8 bytes of
// them.
void PutSample(TBytes& data, const TSource& source, double value) {
    if (source.Float) {
        const float f = float(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutU32(data, bits);
    } else if (source.Bits == 8) {
        data.push_back(std::uint8_t(int(value) + 128));
    } else {
        // The cast through int32_t keeps the two's complement pattern, so the low bytes of a
        // negative value are its narrower encoding. For example, -1 becomes 0xFFFFFFFF and is
        // written as FF FF FF for 24 bits.
        const auto v = std::uint32_t(std::int32_t(value));
        for (int i = 0; i < source.Bits / 8; ++i)
            data.push_back(std::uint8_t(v >> (8 * i)));
    }
}

// Random values with each channel's limits among them (and for floats values beyond full
// scale, infinities and NaN), so the clamps and the extremes are met.
TSource MakeSource(int bits, bool isFloat, int channels, std::uint64_t frames, unsigned seed) {
    TSource source{bits, isFloat, channels, {}, {}};
    std::mt19937 random(seed);
    // Full scale is 2^(bits-1), which is 32768 for 16 bits, and 1.0 for floats. Integer values are
    // built as fractions of it.
    const double top = isFloat ? 1.0 : std::ldexp(1.0, bits - 1);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    TBytes data;
    for (std::uint64_t i = 0; i < frames * std::uint64_t(channels); ++i) {
        // One value in four spans the whole range and the rest stay within a hundredth of full
        // scale, so blocks differ in their extremes.
        double value = level(random) * (random() % 4 == 0 ? 1.0 : 0.01);
        // Values 0 and 1 force the negative and positive limits. For floats, values 2 to 4 add
        // over-range, minus infinity and NaN.
        const auto pick = unsigned(random() % 97);
        if (pick == 0)
            value = -1.0;
        else if (pick == 1)
            value = isFloat ? 1.0 : 1.0 - 1.0 / top;
        // Integers become the sample itself, so -1.0 gives -32768. Floats are rounded to float
        // precision, so Values matches exactly what the file holds.
        value = isFloat ? double(float(value)) : std::floor(value * top);
        // This is set after the rounding; 1.75 is exact as a float, so nothing is lost when it is
        // written.
        if (isFloat && pick == 2)
            value = 1.75;
        if (isFloat && pick == 3)
            value = -std::numeric_limits<double>::infinity();
        if (isFloat && pick == 4)
            value = std::numeric_limits<double>::quiet_NaN();
        source.Values.push_back(value);
        PutSample(data, source, value);
    }
    const std::uint16_t tag = isFloat ? 3 : 1;
    // The file is a fmt chunk at 44100 Hz followed by the data chunk. The float sources carry tag
    // 3 and 32 bits.
    source.File = TWaveBytes()
                      .Chunk("fmt ", TWaveBytes::Format(tag, std::uint16_t(channels), 44100,
                                                        std::uint16_t(bits)))
                      .Chunk("data", data)
                      .Bytes();
    return source;
}

// The summary by the plainest means: every block's values one by one, each scaled alone.
TPeaksSummary BruteForce(const TSource& source, std::uint32_t samplesPerPixel, int bits,
                         bool split) {
    TPeaksSummary summary;
    summary.Bits = bits;
    summary.SampleRate = 44100;
    summary.SamplesPerPixel = samplesPerPixel;
    // Without split there is one output channel, and it takes its extremes over all source
    // channels together.
    summary.Channels = split ? source.Channels : 1;
    const std::uint64_t frames = source.Values.size() / std::size_t(source.Channels);
    // The count rounds up, so a partial last block still counts. For example, 136 frames at 7 a
    // pixel give (136+6)/7 = 20 blocks, and the last holds 3 frames.
    summary.Length = (frames + samplesPerPixel - 1) / samplesPerPixel;
    // These are the output limits: -128..127 for 8 bits and -32768..32767 for 16 bits.
    const double low = -std::ldexp(1.0, bits - 1), high = std::ldexp(1.0, bits - 1) - 1;
    const auto scaled = [&](double v) {
        // Floats scale 1.0 to 2^(bits-1). Integers shift by a power of two: 24 to 16 bits is 2^-8
        // and 8 to 16 bits is 2^8. The floor then the clamp give, for example, 16-bit 255 to 8
        // bits as 0.996 → 0, and float 1.0 to 16 bits as 32768 → 32767.
        const double unit =
            source.Float ? std::ldexp(1.0, bits - 1) : std::ldexp(1.0, bits - source.Bits);
        return std::int16_t(std::clamp(std::floor(v * unit), low, high));
    };
    for (std::uint64_t block = 0; block < summary.Length; ++block)
        for (int out = 0; out < summary.Channels; ++out) {
            // The bounds start inverted so the first value replaces both. A block whose values are
            // all NaN keeps lo > hi.
            double lo = INFINITY, hi = -INFINITY;
            for (std::uint64_t f = block * samplesPerPixel;
                 f < std::min(frames, (block + 1) * samplesPerPixel); ++f)
                for (int c = split ? out : 0; c < (split ? out + 1 : source.Channels); ++c) {
                    const double v =
                        source.Values[f * std::uint64_t(source.Channels) + std::uint64_t(c)];
                    // NaN takes no part in the extremes. Infinities do, and the clamp holds them
                    // at the limits.
                    if (std::isnan(v))
                        continue;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            // Each block gives a minimum then a maximum for each output channel, in block order. A
            // block of only NaN gives 0, 0.
            summary.Values.push_back(lo <= hi ? scaled(lo) : 0);
            summary.Values.push_back(lo <= hi ? scaled(hi) : 0);
        }
    return summary;
}

// The summary through the pass, in parts of `partFrames` frames on two threads.
TPeaksSummary ThroughPass(const TSource& source, std::uint32_t samplesPerPixel, int bits,
                          bool split, std::uint64_t partFrames) {
    const TAudioFile file = AudioFileOf(TFileBytes::Copy(source.File.data(), source.File.size()));
    EXPECT_TRUE(file.Facts.Decodable) << file.Facts.Refusal;
    const TAudioSamples samples(file.Bytes, file.Facts);
    // The listener is handed to the pass, and its result is read only after RunAudioPass returns.
    TPeaksListener listener(samplesPerPixel, bits, split);
    TPassSetup pass;
    pass.Samples = &samples;
    pass.Listeners.push_back(&listener);
    pass.Threads = 2;
    // A part of 28 frames is 4 blocks of 7, so part boundaries fall on block boundaries.
    pass.PartFrames = partFrames;
    EXPECT_TRUE(RunAudioPass(pass, PassFormatOf(samples, file.Facts.Format)));
    return listener.TakeResult();
}

// The summary through the block extremes of a 16-bit file of one or two channels, in
// stretches of `stretchFrames` frames on two threads.
TPeaksSummary FromExtremes(const TSource& source, std::uint32_t samplesPerPixel, int bits,
                           bool split, std::uint64_t stretchFrames) {
    const TAudioFile file = AudioFileOf(TFileBytes::Copy(source.File.data(), source.File.size()));
    const TAudioSamples samples(file.Bytes, file.Facts);
    // Only 16-bit files of one or two channels qualify, which is why the listener test calls this
    // for those alone.
    EXPECT_TRUE(FitsBlockExtremes(samples));
    // The summary is sized and its header filled first; PeaksFromBlockExtremes then writes the
    // values into it on 2 threads.
    TPeaksSummary summary = TPeaksSummary::Sized(bits, 44100, samplesPerPixel,
                                                 split ? source.Channels : 1, samples.Frames());
    PeaksFromBlockExtremes(samples, split, 2, summary, stretchFrames);
    return summary;
}

void ExpectSame(const TPeaksSummary& expected, const TPeaksSummary& actual,
                const std::string& what) {
    // These are asserts, so a wrong count stops the comparison before std::mismatch reads past the
    // end of actual.Values.
    ASSERT_EQ(expected.Channels, actual.Channels) << what;
    ASSERT_EQ(expected.Length, actual.Length) << what;
    EXPECT_EQ(expected.Bits, actual.Bits) << what;
    EXPECT_EQ(expected.SamplesPerPixel, actual.SamplesPerPixel) << what;
    ASSERT_EQ(expected.Values.size(), actual.Values.size()) << what;
    // Only the first differing value is reported, so one wrong block does not flood the output.
    const auto [e, a] =
        std::mismatch(expected.Values.begin(), expected.Values.end(), actual.Values.begin());
    if (e != expected.Values.end()) {
        const std::size_t at = std::size_t(e - expected.Values.begin());
        // Two values per channel per block give the block number. For example, value 13 with 2
        // channels is pair 6, which is block 3.
        ADD_FAILURE() << what << ": value " << at << " (block "
                      << at / 2 / std::size_t(expected.Channels) << ") is " << *a
                      << ", the scan gives " << *e;
    }
}

} // namespace

TEST(PeaksScale, NarrowsAndWidensByPowersOfTwoAndHoldsFloatsToTheLimits) {
    struct TCase {
        bool Float;
        int ValueBits, OutputBits;
        double Value;
        int Expected;
    };
    // Traced through a floor then a clamp: 16→8 of -1 is -1/256 → -1, 8→16 of 127 is 127·256 =
    // 32512, 12→16 of 2047 is 2047·16 = 32752, float 0.5 is 0.5·32768 = 16384, -1e-9 floors to -1,
    // and 3.0 to 8 bits is 384, clamped to 127.
    const TCase cases[] = {
        {false, 16, 16, -32768, -32768},
        {false, 16, 16, 32767, 32767},
        {false, 16, 8, 32767, 127},
        {false, 16, 8, -32768, -128},
        {false, 16, 8, -1, -1},
        {false, 16, 8, 255, 0},
        {false, 8, 16, -128, -32768},
        {false, 8, 16, 127, 32512},
        {false, 24, 16, 8388607, 32767},
        {false, 24, 8, -8388608, -128},
        {false, 12, 16, 2047, 32752},
        {false, 32, 16, -2147483648.0, -32768},
        {false, 64, 16, -9223372036854775808.0, -32768},
        {true, 0, 16, 1.0, 32767},
        {true, 0, 16, -1.0, -32768},
        {true, 0, 16, 0.5, 16384},
        {true, 0, 16, -1e-9, -1},
        {true, 0, 8, 3.0, 127},
        {true, 0, 8, -INFINITY, -128},
        {true, 0, 16, INFINITY, 32767},
    };
    for (const TCase& c : cases) {
        const TPeaksScale scale(c.Float, c.ValueBits, c.OutputBits);
        // Floats and widths over 32 bits go through OfDouble; the other integers go through OfInt.
        const int got = c.Float || c.ValueBits > 32 ? scale.OfDouble(c.Value)
                                                    : scale.OfInt(std::int64_t(c.Value));
        EXPECT_EQ(got, c.Expected) << (c.Float ? "float " : "int ") << c.ValueBits << " -> "
                                   << c.OutputBits << " of " << c.Value;
    }
}

TEST(PeaksListener, MatchesABruteForceScanForEveryWidthAndChannelCount) {
    struct TWidth {
        int Bits;
        bool Float;
    };
    const TWidth widths[] = {{8, false}, {16, false}, {24, false}, {32, true}};
    // Each width and channel count gets its own seed, so every source differs and every run
    // repeats it.
    unsigned seed = 1;
    for (const TWidth& width : widths)
        for (int channels = 1; channels <= 8; ++channels) {
            // 7 frames a block and a last block of 3: parts of 4 blocks cut the file in five.
            const TSource source =
                MakeSource(width.Bits, width.Float, channels, 7 * 19 + 3, seed++);
            for (int bits : {8, 16})
                for (bool split : {false, true}) {
                    const std::string what = std::to_string(width.Bits) +
                                             (width.Float ? "-bit float, " : "-bit, ") +
                                             std::to_string(channels) + " channels to " +
                                             std::to_string(bits) + (split ? " split" : "");
                    // One scan serves as the reference for both the pass and, where it applies,
                    // the block extremes.
                    const TPeaksSummary scan = BruteForce(source, 7, bits, split);
                    ExpectSame(scan, ThroughPass(source, 7, bits, split, 28), what);
                    // Only sources that FitsBlockExtremes accepts are also checked through the
                    // block extremes.
                    if (width.Bits == 16 && channels <= 2)
                        ExpectSame(scan, FromExtremes(source, 7, bits, split, 28),
                                   what + " from the block extremes");
                }
        }
}

TEST(PeaksListener, AFileLongEnoughForBothThreadsGivesTheScan) {
    // Above the pass's threshold for a second thread, blocks crossing the pass's own blocks.
    const TSource source = MakeSource(16, false, 2, 600001, 99);
    for (bool split : {false, true}) {
        const TPeaksSummary scan = BruteForce(source, 1000, 8, split);
        // A part size of 0 leaves the choice of parts to the pass.
        ExpectSame(scan, ThroughPass(source, 1000, 8, split, 0), "16-bit stereo, 600001 frames");
        // Stretches of 100000 frames are 100 blocks each, so stretch ends fall on block ends.
        ExpectSame(scan, FromExtremes(source, 1000, 8, split, 100000),
                   "16-bit stereo, 600001 frames, from the block extremes");
    }
}

TEST(PeaksListener, HoldsTheMostChannelsAFormatCanName) {
    // 65,535 channels of 8 bits (a frame of 65,535 bytes): two frames, one block each.
    TSource source = MakeSource(8, false, 65535, 2, 5);
    // With 1 frame a pixel and split set, the summary holds 2 blocks × 65535 channels × 2 values.
    const TPeaksSummary summary = ThroughPass(source, 1, 8, true, 0);
    ExpectSame(BruteForce(source, 1, 8, true), summary, "65535 channels");
}

TEST(MakePeaks, RefusesWhatNoSummaryCanHold) {
    const TSource source = MakeSource(16, false, 1, 10, 3);
    const TAudioFile file = AudioFileOf(TFileBytes::Copy(source.File.data(), source.File.size()));
    TPeaksOptions options;
    options.PixelsPerSecond = 44101; // more pixels than samples a second
    EXPECT_THROW(MakePeaks(file, options), TPeaksRefusal);
    // 44100 / 100 gives 441 frames a pixel.
    options.PixelsPerSecond = 100; // 441 frames a pixel: the 10 frames make one block
    const TPeaksSummary summary = MakePeaks(file, options);
    EXPECT_EQ(summary.SamplesPerPixel, 441u);
    EXPECT_EQ(summary.Length, 1u);

    // This is a RIFF header whose form type is not WAVE, with a size that covers only the form
    // type. It goes through default options.
    const TBytes notWave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_THROW(MakePeaks(AudioFileOf(TFileBytes::Copy(notWave.data(), notWave.size())), {}),
                 TPeaksRefusal);
}

TEST(PeaksFiles, BinaryAndJsonCarryTheHeaderAndTheValuesInOrder) {
    TPeaksSummary summary;
    summary.SampleRate = 48000;
    summary.SamplesPerPixel = 256;
    summary.Channels = 2;
    summary.Length = 2;
    // The values are 2 blocks × 2 channels × a minimum and a maximum, which makes 8.
    summary.Values = {-3, 4, -128, 127, 0, 1, -1, 2};
    for (int bits : {8, 16}) {
        summary.Bits = bits;
        std::string bytes;
        WritePeaksBinary(summary, [&](const char* p, std::size_t n) { bytes.append(p, n); });
        // version 2, flags, rate, samples a pixel, length, channels; then the values.
        TBytes expected;
        // Six 32-bit fields come first. The flags field is 1 for 8-bit values and 0 for 16-bit
        // values.
        for (std::uint32_t field : {2u, bits == 8 ? 1u : 0u, 48000u, 256u, 2u, 2u})
            PutU32(expected, field);
        // In 8 bits each value is its low byte; in 16 bits each is two bytes.
        for (std::int16_t value : summary.Values)
            if (bits == 8)
                expected.push_back(std::uint8_t(value));
            else
                PutU16(expected, std::uint16_t(value));
        EXPECT_EQ(TBytes(bytes.begin(), bytes.end()), expected) << bits << " bits";

        const auto back =
            ReadPeaksBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(back.has_value());
        ExpectSame(summary, *back, "read back");
        // A file one byte short of its values must not read back.
        EXPECT_FALSE(
            ReadPeaksBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 1));
    }
    // This runs after the loop, so Bits is still 16 from the last pass, hence "bits":16.
    std::string json;
    WritePeaksJson(summary, [&](const char* p, std::size_t n) { json.append(p, n); });
    EXPECT_EQ(json, "{\"version\":2,\"channels\":2,\"sample_rate\":48000,\"samples_per_pixel\":256,"
                    "\"bits\":16,\"length\":2,\"data\":[-3,4,-128,127,0,1,-1,2]}\n");
}
