// Edits written and read back: by the codec library and by our own reader the audio is the
// source's, every chunk not edited is there as it was, and the fields say what was set.

#include <functional>

#include <gtest/gtest.h>

#include "edit/BextBody.h"
#include "edit/EditFile.h"
#include "edit/EditPlan.h"
#include "tests/support/EditFixtures.h"

namespace {

// Audio is the data body shared by every fixture; NewXml is written to a file for the "iXML=@NEW"
// setting, which the test rewrites to that file's path.
const TBytes Audio = SomeFrames(500);
const TBytes Xml = TextBody("<BWFXML><PROJECT>pp</PROJECT></BWFXML>");
const TBytes NewXml =
    TextBody("<BWFXML><IXML_VERSION>1.5</IXML_VERSION><SCENE>12A</SCENE></BWFXML>");

// fmt, JUNK room, then the audio, an odd unknown chunk and LIST/INFO after it.
TBytes WithRoom() {
    // The 1,200-byte JUNK chunk is room before the audio that an edit can take in place; LIST/INFO
    // after the audio has no room beside it.
    return TWaveBytes()
        .Chunk("fmt ", TWaveBytes::Format())
        .Chunk("JUNK", TBytes(1200, 0))
        .Chunk("data", Audio)
        .Chunk("odd!", TBytes{1, 2, 3, 0}, 3) // with its pad byte
        .Chunk("LIST", InfoBody({{"IART", "Someone"}}))
        .Bytes();
}

// Every byte spoken for: bext and LIST/INFO before the audio, iXML after it.
TBytes Tight() {
    // The bext Description starts as "old", which the dry-run test expects to see as the old
    // value.
    TBytes bext = NewBextBody();
    SetBextField(bext, "Description", "old");
    return TWaveBytes()
        .Chunk("bext", bext)
        .Chunk("fmt ", TWaveBytes::Format())
        .Chunk("LIST", InfoBody({{"IART", "Someone"}, {"ICMT", "a comment"}}))
        .Chunk("data", Audio)
        .Chunk("iXML", Xml)
        .Bytes();
}

// Parses "field=value"; a parse failure is a non-fatal failure carrying the problem text, and a
// default edit is returned so the test goes on.
TFieldEdit Set(const std::string& setting) {
    std::string problem;
    const std::optional<TFieldEdit> edit = ParseSetting(setting, problem);
    EXPECT_TRUE(edit) << problem;
    return edit.value_or(TFieldEdit{});
}

// Same as Set for a removal of a chunk or a field.
TFieldEdit Remove(const std::string& what) {
    std::string problem;
    const std::optional<TFieldEdit> edit = ParseRemoval(what, problem);
    EXPECT_TRUE(edit) << problem;
    return edit.value_or(TFieldEdit{});
}

// InPlace says whether the last outcome line must start "in place" (with the file size unchanged)
// or "rewritten"; Touched lists the chunk ids ExpectKept lets differ from the source; Check reads
// the edited file back.
struct TEditCase {
    const char* Name;
    TBytes (*Fixture)();
    std::vector<std::string> Sets, Removals;
    bool InPlace;
    std::set<std::string> Touched;
    std::function<void(const TFileMetadata&, const TAudioFile&)> Check;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const TEditCase& c, std::ostream* out) {
    *out << c.Name;
}

class EditTable : public ::testing::TestWithParam<TEditCase> {};

// The fixture is written twice: source stays as the reference and edited is changed, so ExpectKept
// can compare every chunk not touched.
TEST_P(EditTable, ReadsBackAsSetWithAudioAndOtherChunksKept) {
    const TEditCase& c = GetParam();
    TTempDir dir;
    const std::string source = dir.Write("source.wav", c.Fixture());
    const std::string edited = dir.Write("edited.wav", c.Fixture());
    TEditRequest request;
    const std::string xml = dir.Write("new.xml", NewXml);
    for (const std::string& setting : c.Sets)
        request.Edits.push_back(Set(setting == "iXML=@NEW" ? "iXML=@" + xml : setting));
    for (const std::string& removal : c.Removals)
        request.Edits.push_back(Remove(removal));
    const TEditOutcome outcome = EditFile(edited, request);
    // Stops the case on a failed edit, showing the first error.
    ASSERT_EQ(outcome.Exit, exOk) << (outcome.Errors.empty() ? "" : outcome.Errors.front());
    // rfind with position 0 tests that the last line starts with the expected word.
    EXPECT_EQ(outcome.Lines.back().rfind(c.InPlace ? "in place" : "rewritten", 0), 0u)
        << outcome.Lines.back();
    if (c.InPlace) {
        EXPECT_EQ(std::filesystem::file_size(edited), std::filesystem::file_size(source));
    }
    ExpectKept(source, edited, c.Touched);
    const TAudioFile file = OpenAudioFile(edited, false);
    c.Check(MetadataOf(file), file);
}

// Returns "(none)" for an absent field, so absence is checked with the same equality as a value.
std::string Info(const TFileMetadata& meta, const std::string& id) {
    for (const TInfoField& field : meta.Info)
        if (field.Id == id)
            return field.Text;
    return "(none)";
}

// The chunk ids in file order as the reader finds them, for checking where chunks ended up.
std::vector<std::string> Ids(const TAudioFile& file) {
    std::vector<std::string> ids;
    for (const TAudioChunk& chunk : file.Facts.Chunks)
        ids.push_back(chunk.Id);
    return ids;
}

// 128 characters: the given 26 followed by zeros.
const std::string Umid = "060A2B340101010101010F1013" + std::string(128 - 26, '0');

INSTANTIATE_TEST_SUITE_P(
    Edits, EditTable,
    ::testing::Values(
        TEditCase{"EveryBextFieldIntoANewChunkInRoom",
                  WithRoom,
                  {"bext.Description=A take", "bext.Originator=Desk 2",
                   "bext.OriginatorReference=REF123", "bext.OriginationDate=2024-02-29",
                   "bext.OriginationTime=23:59:59", "bext.TimeReference=5000000000",
                   "bext.UMID=" + Umid, "bext.LoudnessValue=-23.5", "bext.LoudnessRange=7",
                   "bext.MaxTruePeakLevel=-1.25", "bext.MaxMomentaryLoudness=-20",
                   "bext.MaxShortTermLoudness=-21.01",
                   "bext.CodingHistory=A=PCM,F=44100,W=16,M=stereo\nA=PCM,F=44100,W=16,T=desk"},
                  {},
                  true,
                  {"bext"},
                  [](const TFileMetadata& meta, const TAudioFile&) {
                      ASSERT_TRUE(meta.Bext);
                      const TBext& b = *meta.Bext;
                      EXPECT_EQ(b.Description, "A take");
                      EXPECT_EQ(b.Originator, "Desk 2");
                      EXPECT_EQ(b.OriginatorReference, "REF123");
                      EXPECT_EQ(b.OriginationDate, "2024-02-29");
                      EXPECT_EQ(b.OriginationTime, "23:59:59");
                      EXPECT_EQ(b.TimeReference, 5000000000u);
                      EXPECT_EQ(b.Umid, Umid);
                      // Version is not set by any edit yet reads back as 2.
                      EXPECT_EQ(b.Version, 2);
                      EXPECT_EQ(b.LoudnessValue, -23.5);
                      EXPECT_EQ(b.LoudnessRange, 7.0);
                      EXPECT_EQ(b.MaxTruePeakLevel, -1.25);
                      EXPECT_EQ(b.MaxMomentaryLoudness, -20.0);
                      EXPECT_EQ(b.MaxShortTermLoudness, -21.01);
                      // The "\n" in the setting is read back as CR LF, with a CR LF added at the
                      // end.
                      EXPECT_EQ(b.CodingHistory,
                                "A=PCM,F=44100,W=16,M=stereo\r\nA=PCM,F=44100,W=16,T=desk\r\n");
                  }},
        TEditCase{"NewBextWithoutRoomRewrites",
                  [] { return PlainWave(Audio); },
                  {"bext.Description=Needs room"},
                  {},
                  false,
                  {"bext"},
                  [](const TFileMetadata& meta, const TAudioFile&) {
                      ASSERT_TRUE(meta.Bext);
                      EXPECT_EQ(meta.Bext->Description, "Needs room");
                  }},
        TEditCase{"BextFieldChangedInPlaceOfItsBytes",
                  Tight,
                  {"bext.Description=new text, longer than before"},
                  {},
                  true,
                  {"bext"},
                  [](const TFileMetadata& meta, const TAudioFile&) {
                      EXPECT_EQ(meta.Bext->Description, "new text, longer than before");
                  }},
        TEditCase{"InfoGrownWithoutRoomRewritesInItsPlace",
                  Tight,
                  {"INFO.INAM=A title", "INFO.IART=Someone else entirely"},
                  {},
                  false,
                  {"LIST"},
                  [](const TFileMetadata& meta, const TAudioFile& file) {
                      EXPECT_EQ(Info(meta, "INAM"), "A title");
                      EXPECT_EQ(Info(meta, "IART"), "Someone else entirely");
                      EXPECT_EQ(Info(meta, "ICMT"), "a comment");
                      EXPECT_EQ(Ids(file),
                                (std::vector<std::string>{"bext", "fmt ", "LIST", "data", "iXML"}));
                  }},
        TEditCase{"InfoShrunkLeavesRoomBehind",
                  Tight,
                  {"INFO.ICMT=c"},
                  {"INFO.IART"},
                  true,
                  {"LIST"},
                  [](const TFileMetadata& meta, const TAudioFile& file) {
                      EXPECT_EQ(Info(meta, "ICMT"), "c");
                      EXPECT_EQ(Info(meta, "IART"), "(none)");
                      EXPECT_EQ(Ids(file), (std::vector<std::string>{"bext", "fmt ", "LIST", "JUNK",
                                                                     "data", "iXML"}));
                  }},
        TEditCase{"InfoAfterTheAudioGrownThere",
                  WithRoom,
                  {"INFO.IART=Another artist", "INFO.ICRD=2023-05"},
                  {},
                  false,
                  {"LIST"},
                  [](const TFileMetadata& meta, const TAudioFile& file) {
                      EXPECT_EQ(Info(meta, "IART"), "Another artist");
                      EXPECT_EQ(Info(meta, "ICRD"), "2023-05");
                      EXPECT_EQ(Ids(file).back(), "LIST");
                  }},
        TEditCase{"IxmlReplaced",
                  Tight,
                  {"iXML=@NEW"},
                  {},
                  false,
                  {"iXML"},
                  [](const TFileMetadata& meta, const TAudioFile&) {
                      ASSERT_TRUE(meta.Ixml);
                      EXPECT_NE(meta.Ixml->find("SCENE"), std::string::npos);
                  }},
        TEditCase{
            "RoomTakenOutMakesTheFileSmaller",
            WithRoom,
            {},
            {"JUNK"},
            false,
            {},
            [](const TFileMetadata&, const TAudioFile& file) {
                EXPECT_EQ(Ids(file), (std::vector<std::string>{"fmt ", "data", "odd!", "LIST"}));
            }},
        TEditCase{"RemovalsOfAChunkAndAField",
                  Tight,
                  {},
                  {"bext", "iXML", "INFO.ICMT"},
                  false,
                  {"bext", "iXML", "LIST"},
                  [](const TFileMetadata& meta, const TAudioFile& file) {
                      EXPECT_FALSE(meta.Bext);
                      EXPECT_FALSE(meta.Ixml);
                      EXPECT_EQ(Info(meta, "ICMT"), "(none)");
                      EXPECT_EQ(Info(meta, "IART"), "Someone");
                      EXPECT_EQ(Ids(file), (std::vector<std::string>{"fmt ", "LIST", "data"}));
                  }}),
    [](const auto& param) { return std::string(param.param.Name); });

// Each setting breaks a rule: unforced, the edit is refused with the rule's words in the first
// error and the file is left byte for byte as written; forced, it succeeds and changes the file.
TEST(EditRefusals, ValuesThatBreakTheirRuleAreRefusedInTheRulesWordsUnlessForced) {
    const struct {
        std::string Setting, Words;
    } cases[] = {
        {"bext.OriginationDate=2023-02-29", "rule bext.origination-date"},
        {"bext.OriginationDate=29/02/2024", "not a real date written yyyy-mm-dd"},
        {"bext.OriginationTime=24:00:00", "rule bext.origination-time"},
        {"bext.Description=" + std::string(257, 'x'), "rule bext.description-length"},
        {"bext.Originator=caf\xC3\xA9", "printable ASCII. (rule bext.ascii"},
        {"bext.CodingHistory=A=PCM,X=1", "rule bext.coding-history"},
        {"bext.UMID=0102", "rule bext.umid"},
        {"INFO.ICRD=May 2023", "rule info.icrd-date"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string path = dir.Write("a.wav", WithRoom());
        TEditRequest request;
        request.Edits = {Set(c.Setting)};
        const TEditOutcome refused = EditFile(path, request);
        EXPECT_EQ(refused.Exit, exRefused) << c.Setting;
        ASSERT_FALSE(refused.Errors.empty()) << c.Setting;
        EXPECT_NE(refused.Errors.front().find(c.Words), std::string::npos)
            << refused.Errors.front();
        // b.wav is a fresh WithRoom copy, the reference for the unchanged bytes here and for the
        // changed ones below.
        EXPECT_EQ(TTempDir::Read(path), TTempDir::Read(dir.Write("b.wav", WithRoom())));
        request.Force = true;
        EXPECT_EQ(EditFile(path, request).Exit, exOk) << c.Setting;
        EXPECT_NE(TTempDir::Read(path), TTempDir::Read(dir.File("b.wav")));
    }
    // A value no rule can judge, because it cannot be written at all, is refused forced or not.
    TTempDir dir;
    TEditRequest request;
    // "soon" cannot be turned into a time reference at all, so even Force cannot make it pass.
    request.Edits = {Set("bext.TimeReference=soon")};
    request.Force = true;
    EXPECT_EQ(EditFile(dir.Write("a.wav", WithRoom()), request).Exit, exRefused);
}

TEST(EditRefusals, BrokenFileIsRepairedFirst) {
    TTempDir dir;
    // The data header declares 4,000 bytes, more than the audio that follows.
    const TBytes cut =
        TWaveBytes().Chunk("fmt ", TWaveBytes::Format()).Chunk("data", Audio, 4000).Bytes();
    const std::string path = dir.Write("cut.wav", cut);
    TEditRequest request;
    request.Edits = {Set("bext.Description=x")};
    const TEditOutcome outcome = EditFile(path, request);
    EXPECT_EQ(outcome.Exit, exRefused);
    ASSERT_FALSE(outcome.Errors.empty());
    EXPECT_NE(outcome.Errors.front().find("Repair it first"), std::string::npos);
    // The refused file is left exactly as it was.
    EXPECT_EQ(TTempDir::Read(path), std::string(cut.begin(), cut.end()));
}

// Forced on a file whose last chunk was never finished, even with room the edit cannot be
// made in place (the chunk's header would still claim what is not there): the file is written
// anew with what is there. (A fuzz find.)
TEST(EditRefusals, ForcedEditOfAFileCutShortAfterItsAudioIsWrittenAnew) {
    TTempDir dir;
    TBytes bytes = TWaveBytes()
                       .Chunk("fmt ", TWaveBytes::Format())
                       .Chunk("JUNK", TBytes(1200, 0))
                       .Chunk("data", Audio)
                       .Chunk("cut!", TBytes(10, 7), 1000)
                       .Bytes();
    const std::string path = dir.Write("a.wav", bytes);
    TEditRequest request;
    request.Edits = {Set("bext.Description=forced")};
    EXPECT_EQ(EditFile(path, request).Exit, exRefused);
    request.Force = true;
    const TEditOutcome outcome = EditFile(path, request);
    ASSERT_EQ(outcome.Exit, exOk);
    EXPECT_EQ(outcome.Lines.back(), "rewritten: the cut! chunk is cut short");
    const TAudioFile file = OpenAudioFile(path, false);
    // The rewritten file reads without problems; front() is only reached for the message when the
    // list is not empty.
    EXPECT_TRUE(file.Facts.Problems.empty()) << file.Facts.Problems.front();
    // The rewrite keeps the cut chunk with the 10 bytes it really had.
    EXPECT_EQ(ChunksOf(path).back(), (std::pair<std::string, TBytes>{"cut!", TBytes(10, 7)}));
}

TEST(EditDryRun, SaysEachChangeAndWritesNothing) {
    TTempDir dir;
    const std::string path = dir.Write("a.wav", Tight());
    TEditRequest request;
    request.DryRun = true;
    request.Edits = {Set("bext.Description=new"), Set("INFO.IART=X")};
    const TEditOutcome outcome = EditFile(path, request);
    EXPECT_EQ(outcome.Exit, exOk);
    // One line per change with its old and new value, then a last line naming what would have
    // happened; Tight has no room, so it would be a rewrite.
    EXPECT_EQ(outcome.Lines,
              (std::vector<std::string>{
                  "bext.Description: \"old\" -> \"new\"", "INFO.IART: \"Someone\" -> \"X\"",
                  "dry run, nothing written; it would be rewritten: there is no room "
                  "for the change before the audio"}));
    const TBytes tight = Tight();
    // Compared with a fresh Tight copy: the dry run wrote nothing.
    EXPECT_EQ(TTempDir::Read(path), std::string(tight.begin(), tight.end()));
}

// RF64 files: kept RF64 when rewritten, made RIFF with --to-riff (in place: the ds64 chunk
// turns into the room it took), and a RIFF file that passes the 32-bit limit becomes RF64.
TEST(EditContainer, Rf64KeptTurnedToRiffAndPromoted) {
    TTempDir dir;
    const std::string riff = dir.Write("riff.wav", WithRoom());
    const std::string big = dir.Write("big.wav", WithRoom());
    TEditRequest promote;
    promote.Edits = {Set("INFO.IART=grown past the limit")};
    // Lowering the limit lets a small file stand for one past the 32-bit size, so the RIFF file is
    // written as RF64.
    promote.MostRiffBytes = 2500; // the file is about 3 KB: past it, as a 4 GiB file would be
    ASSERT_EQ(EditFile(big, promote).Exit, exOk);
    EXPECT_EQ(OpenAudioFile(big, false).Facts.Container, "RF64");
    ExpectKept(riff, big, {"LIST"});

    // The promoted file, edited again with room, stays RF64 in place; then becomes RIFF.
    TEditRequest again;
    again.Edits = {Set("bext.Description=still RF64")};
    again.MostRiffBytes = 2500;
    // With room left, the second edit is made in place and the file stays RF64.
    const TEditOutcome kept = EditFile(big, again);
    ASSERT_EQ(kept.Exit, exOk);
    EXPECT_EQ(OpenAudioFile(big, false).Facts.Container, "RF64");
    ExpectKept(riff, big, {"LIST", "bext"});
    TEditRequest toRiff;
    toRiff.ToRiff = true;
    const auto size = std::filesystem::file_size(big);
    // ToRiff alone, with no field edits: in place, the file size unchanged.
    const TEditOutcome riffed = EditFile(big, toRiff);
    ASSERT_EQ(riffed.Exit, exOk);
    EXPECT_EQ(riffed.Lines.back().rfind("in place", 0), 0u) << riffed.Lines.back();
    EXPECT_EQ(std::filesystem::file_size(big), size);
    EXPECT_EQ(OpenAudioFile(big, false).Facts.Container, "RIFF");
    ExpectKept(riff, big, {"LIST", "bext"});
    EXPECT_EQ(MetadataOf(OpenAudioFile(big, false)).Bext->Description, "still RF64");
}

TEST(EditMd5, EmbeddedThenVerifiedAndAMismatchRefused) {
    TTempDir dir;
    const std::string path = dir.Write("a.wav", WithRoom());
    // Before embedding there is no MD5 chunk, which counts as a mismatch.
    EXPECT_EQ(VerifyMd5(path).Exit, exMismatch); // none yet
    TEditRequest embed;
    embed.EmbedMd5 = true;
    const TEditOutcome embedded = EditFile(path, embed);
    ASSERT_EQ(embedded.Exit, exOk);
    EXPECT_EQ(embedded.Lines.back().rfind("in place", 0), 0u);
    EXPECT_EQ(VerifyMd5(path).Exit, exOk);
    // Embedding again when the MD5 already matches changes nothing.
    EXPECT_EQ(EditFile(path, embed).Lines.back(), "nothing changes; the file is left as it is");
    // Only the MD5 chunk differs from a fresh source copy.
    ExpectKept(dir.Write("source.wav", WithRoom()), path, {"MD5 "});

    // One sample changed under the MD5 chunk: verified as a mismatch, embedding refused.
    std::string bytes = TTempDir::Read(path);
    const TAudioFile file = OpenAudioFile(path, false);
    // Flips the low bit of the tenth byte of the audio, so the stored MD5 no longer matches.
    bytes[std::size_t(file.Facts.DataOffset + 10)] ^= 1;
    dir.Write("a.wav", TBytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(VerifyMd5(path).Exit, exMismatch);
    // Embedding over a mismatch is refused with the mismatch status; forced, it embeds the MD5 of
    // the current audio.
    EXPECT_EQ(EditFile(path, embed).Exit, exMismatch);
    embed.Force = true;
    EXPECT_EQ(EditFile(path, embed).Exit, exOk);
    EXPECT_EQ(VerifyMd5(path).Exit, exOk);
}

} // namespace
