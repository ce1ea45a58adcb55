// The kept summaries: read back while the file stays as it was, read again when its size, time
// or header differs, and never taken from a damaged entry or an unwritable folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "peaks/PeaksCache.h"
#include "tests/support/TempDir.h"
#include "wave/WaveBytes.h"

namespace {

namespace fs = std::filesystem;

TBytes Wave(std::int16_t level, std::uint32_t rate = 44100) {
    TBytes data;
    for (int i = 0; i < 1000; ++i) {
        PutU16(data, std::uint16_t(std::int16_t(i % 2 ? level : -level)));
        PutU16(data, std::uint16_t(std::int16_t(level / 2)));
    }
    return TWaveBytes()
        .Chunk("fmt ", TWaveBytes::Format(1, 2, rate, 16))
        .Chunk("data", data)
        .Bytes();
}

// Writes the file with the given modification time, as a writer that keeps the time would.
void WriteAt(const TTempDir& dir, const std::string& name, const TBytes& bytes, int second) {
    dir.Write(name, bytes);
    fs::last_write_time(dir.File(name),
                        fs::file_time_type(std::chrono::seconds(1'700'000'000 + second)));
}

std::size_t Entries(const std::string& folder) {
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(PeaksCache, KeepsTheSummaryUntilTheFileChanges) {
    const TTempDir dir;
    const std::string cache = dir.File("cache"), wave = dir.File("a.wav");
    TPeaksOptions options;
    options.SamplesPerPixel = 100;
    WriteAt(dir, "a.wav", Wave(1000), 0);

    const TCachedPeaks first = CachedPeaks(cache, wave, options);
    EXPECT_FALSE(first.FromCache);
    EXPECT_TRUE(first.Kept);
    EXPECT_EQ(first.Summary.Min(0, 0), -1000);
    const TCachedPeaks again = CachedPeaks(cache, wave, options);
    EXPECT_TRUE(again.FromCache);
    EXPECT_EQ(again.Summary.Values, first.Summary.Values);
    EXPECT_EQ(again.Summary.Length, 10u);

    // Other samples of the same size, written later: read again.
    WriteAt(dir, "a.wav", Wave(2000), 1);
    const TCachedPeaks rewritten = CachedPeaks(cache, wave, options);
    EXPECT_FALSE(rewritten.FromCache);
    EXPECT_EQ(rewritten.Summary.Min(0, 0), -2000);

    // Only the header differs (the rate), size and time as before: read again.
    WriteAt(dir, "a.wav", Wave(2000, 48000), 1);
    const TCachedPeaks newHeader = CachedPeaks(cache, wave, options);
    EXPECT_FALSE(newHeader.FromCache);
    EXPECT_EQ(newHeader.Summary.SampleRate, 48000u);

    // Other settings are another entry; a moved file keeps its entries.
    options.Bits = 8;
    EXPECT_FALSE(CachedPeaks(cache, wave, options).FromCache);
    fs::rename(wave, dir.File("moved.wav"));
    EXPECT_TRUE(CachedPeaks(cache, dir.File("moved.wav"), options).FromCache);
}

TEST(PeaksCache, ADamagedEntryOrAnUnwritableFolderCostsOnlyARead) {
    const TTempDir dir;
    const std::string cache = dir.File("cache"), wave = dir.File("a.wav");
    WriteAt(dir, "a.wav", Wave(500), 0);
    ASSERT_TRUE(CachedPeaks(cache, wave, {}).Kept);
    ASSERT_EQ(Entries(cache), 1u);
    const fs::path entry = fs::directory_iterator(cache)->path();
    fs::resize_file(entry, fs::file_size(entry) - 1);

    const TCachedPeaks repaired = CachedPeaks(cache, wave, {});
    EXPECT_FALSE(repaired.FromCache);
    EXPECT_TRUE(repaired.Kept);
    EXPECT_EQ(repaired.Summary.Max(0, 0), 500);
    EXPECT_TRUE(CachedPeaks(cache, wave, {}).FromCache);
    EXPECT_EQ(Entries(cache), 1u); // replaced, no temporary left behind

    // A plain file where the folder should be.
    dir.Write("not-a-folder", {1, 2, 3});
    const TCachedPeaks unkept = CachedPeaks(dir.File("not-a-folder"), wave, {});
    EXPECT_FALSE(unkept.Kept);
    EXPECT_EQ(unkept.Summary.Values, repaired.Summary.Values);
}
