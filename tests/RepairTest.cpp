// Repairs of what crashed recorders and cut streams leave: the new file holds every whole frame
// there was (the whole-frame prefix of the audio), the metadata that is whole and sizes that
// say so; a sound file has nothing to repair and gets no new file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "edit/EditFile.h"
#include "edit/RepairPlan.h"
#include "tests/support/EditFixtures.h"

namespace {

const TBytes Audio = SomeFrames(500, 7);
const TBytes Bext(602, 0);

struct TCrash {
    const char* Name;
    TBytes Bytes;
    std::uint64_t AudioBytes; // of Audio: the bytes the file holds
    std::vector<std::string> Kept;
};

void PrintTo(const TCrash& c, std::ostream* out) {
    *out << c.Name;
}

TBytes Cut(TBytes bytes, std::size_t by) {
    bytes.erase(bytes.end() - std::ptrdiff_t(by), bytes.end());
    return bytes;
}

std::vector<TCrash> Crashes() {
    const auto head = [](long long dataSize) {
        return TWaveBytes()
            .Chunk("bext", Bext)
            .Chunk("fmt ", TWaveBytes::Format())
            .Chunk("data", Audio, dataSize);
    };
    const TBytes list = InfoBody({{"INAM", "take"}});
    return {
        {"DataAndRiffSizesLeftAtZero", head(0).RiffSize(0).Bytes(), 2000, {"bext", "fmt ", "data"}},
        {"DataSizeAllOnes", head(0xFFFFFFFF).Bytes(), 2000, {"bext", "fmt ", "data"}},
        {"RiffSizeWrong",
         head(-1).Chunk("LIST", list).RiffSize(12345).Bytes(),
         2000,
         {"bext", "fmt ", "data", "LIST"}},
        {"CutInsideAFrame", Cut(head(-1).Bytes(), 3), 1997, {"bext", "fmt ", "data"}},
        {"ChunkAfterTheAudioNeverFinished",
         Cut(head(-1).Chunk("LIST", list).Chunk("iXML", TextBody("<a>unfinished</a>")).Bytes(), 5),
         2000,
         {"bext", "fmt ", "data", "LIST"}},
    };
}

class RepairTable : public ::testing::TestWithParam<TCrash> {};

TEST_P(RepairTable, KeepsTheWholeFramePrefixAndWholeChunks) {
    const TCrash& c = GetParam();
    TTempDir dir;
    const std::string broken = dir.Write("broken.wav", c.Bytes);
    const std::string out = dir.File("repaired.wav");
    const TEditOutcome outcome = RepairFile(broken, out, false);
    ASSERT_EQ(outcome.Exit, exOk) << (outcome.Errors.empty() ? "" : outcome.Errors.front());
    const std::uint64_t whole = c.AudioBytes / 4 * 4;
    EXPECT_NE(outcome.Lines.back().find(std::to_string(whole / 4) + " whole frames kept"),
              std::string::npos)
        << outcome.Lines.back();
    const TAudioFile file = OpenAudioFile(out, false);
    EXPECT_TRUE(file.Facts.Problems.empty()) << file.Facts.Problems.front();
    std::vector<std::string> ids;
    for (const auto& [id, body] : ChunksOf(out)) {
        ids.push_back(id);
        if (id == "data") {
            EXPECT_EQ(body, TBytes(Audio.begin(), Audio.begin() + std::ptrdiff_t(whole)));
        }
    }
    EXPECT_EQ(ids, c.Kept);
    const std::vector<short> samples = SamplesBySndfile(out);
    EXPECT_EQ(samples.size(), whole / 2);
    // The repaired file has nothing left to repair, and the broken one is as it was.
    EXPECT_EQ(RepairFile(out, dir.File("again.wav"), false).Lines,
              std::vector<std::string>{"nothing to repair"});
    EXPECT_FALSE(std::filesystem::exists(dir.File("again.wav")));
    EXPECT_EQ(TTempDir::Read(broken), std::string(c.Bytes.begin(), c.Bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Signatures, RepairTable, ::testing::ValuesIn(Crashes()),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(Repair, NeverOverTheFileItRepairs) {
    TTempDir dir;
    const std::string path = dir.Write("a.wav", TWaveBytes()
                                                    .Chunk("fmt ", TWaveBytes::Format())
                                                    .Chunk("data", Audio, 0)
                                                    .RiffSize(0)
                                                    .Bytes());
    EXPECT_EQ(RepairFile(path, path, false).Exit, exRefused);
    std::filesystem::create_symlink(path, dir.File("link.wav"));
    EXPECT_EQ(RepairFile(path, dir.File("link.wav"), false).Exit, exRefused);
}

// A 32-bit data size counted past 4 GiB: the audio runs to the file's end, whatever its bytes
// after the wrapped size look like; the file becomes RF64. (A sparse file: only the plan.)
TEST(Repair, SizesWrappedPast4GiBTakeTheAudioToTheEnd) {
    TTempDir dir;
    const std::string path = dir.File("wrapped.wav");
    const std::uint64_t audio = (std::uint64_t(1) << 32) + 4000;
    const TBytes head = TWaveBytes()
                            .Chunk("fmt ", TWaveBytes::Format())
                            .ChunkHeader("data", std::uint32_t(audio))
                            .RiffSize(std::uint32_t(36 + audio))
                            .Bytes();
    dir.Write("wrapped.wav", head);
    ASSERT_EQ(truncate(path.c_str(), off_t(head.size() + audio + 2)), 0);
    // Where the wrapped size ends, audio that happens to read like a chunk header, of a chunk
    // reaching nearly to the end.
    TBytes fake = TextBody("abcd");
    PutU32(fake, std::uint32_t(audio + 2 - 4000 - 8 - 6));
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, fake.data(), fake.size(), off_t(head.size() + 4000)), 8);
    close(fd);
    const TRepairPlan plan = PlanRepair(OpenAudioFile(path, false));
    ASSERT_TRUE(plan.Refusal.empty()) << plan.Refusal;
    EXPECT_EQ(plan.AudioBytesKept, audio); // the 2 bytes of a last frame left out
    EXPECT_EQ(plan.FramesKept, audio / 4);
    EXPECT_EQ(plan.Layout.Container, "RF64");
    std::vector<std::string> ids;
    for (const TOutChunk& chunk : plan.Layout.Chunks)
        ids.push_back(chunk.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"ds64", "fmt ", "data"}));
}

} // namespace
