// riffdump --compare and --compare-dirs as a user runs them: exit statuses, what is said for
// bad input, the JSON object, folders paired by path, and the comparisons table.

#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "report/JsonValue.h"
#include "tests/support/ComparePairs.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Each test starts the program through this and gets back, in one TRun, its exit status and both
// of its outputs.
TRun Riffdump(const TTempDir& dir, const std::vector<std::string>& arguments) {
    return RunProgram(RIFFDUMP_PATH, dir, arguments);
}

// Walks the object's members in order, and the first one with the name wins; a missing name fails
// the test without stopping it and returns one default-constructed value shared by every call, so
// a lookup chained onto it still has something to read.
const TJsonValue& Member(const TJsonValue& object, const std::string& name) {
    for (const TJsonMember& member : object.Members)
        if (member.Name == name)
            return member.Value;
    static const TJsonValue missing;
    ADD_FAILURE() << "no member " << name;
    return missing;
}

TEST(RiffdumpCompare, BadInputSaysWhyWithItsExitStatus) {
    TTempDir dir;
    const TSignal stereo = NoiseSignal(2, 4000);
    const std::string a = dir.Write("a.wav", SignalWave(stereo, feInt16));
    TBytes cut = SignalWave(stereo, feInt16);
    // Stereo 16-bit frames are 4 bytes, so taking off 1001 bytes removes 250 frames and 1 byte
    // more: the data chunk ends one byte into a frame, short of the size it declares.
    cut.resize(cut.size() - 1001); // cut inside the data chunk
    // Two channels with no samples make a file of zero frames.
    const TBytes silent = SignalWave(TSignal(2), feInt16);
    const std::string text = dir.Write("notes.wav", TBytes{'h', 'e', 'l', 'l', 'o'});
    // A braced initializer runs its elements in order, so the "other rate" and "one file empty"
    // elements write rate.wav and empty.wav before the later elements that only name them with
    // dir.File.
    struct TCase {
        const char* Name;
        std::string A, B;
        std::vector<std::string> Options;
        int Status;
        std::string Said; // in the output (standard output, then standard error)
    } cases[] = {
        {"missing file", a, dir.File("none.wav"), {}, 2, "No such file or directory"},
        {"not a WAV file", text, a, {}, 2, "It is not a WAV file."},
        {"cut short", a, dir.Write("cut.wav", cut), {}, 1, "B: The data chunk declares"},
        {"other rate",
         a,
         dir.Write("rate.wav", SignalWave(stereo, feInt16, 16000)),
         {},
         1,
         "the values are not compared"},
        {"other rate, frame by frame",
         a,
         dir.File("rate.wav"),
         {"--offset", "0"},
         1,
         "Channel 1: the same"},
        {"other channel count",
         a,
         dir.Write("mono.wav", SignalWave(TSignal{stereo[0]}, feInt16)),
         {},
         1,
         "the first 1 are compared"},
        {"one file empty", a, dir.Write("empty.wav", silent), {}, 1, "B has no frames."},
        {"both empty",
         dir.File("empty.wav"),
         dir.File("empty.wav"),
         {},
         0,
         "Neither file has any frames."},
        {"usage", a, a, {"--offset", "x"}, 2, "--offset needs a whole number"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> arguments = c.Options;
        // The options go before --compare and its two paths.
        arguments.insert(arguments.end(), {"--compare", c.A, c.B});
        const TRun run = Riffdump(dir, arguments);
        EXPECT_EQ(run.ExitStatus, c.Status);
        // Said is searched in standard output followed by standard error, since some messages come
        // on one and some on the other.
        EXPECT_NE((run.Out + run.Err).find(c.Said), std::string::npos) << run.Out << run.Err;
        // Status 2 is a refusal: its reason is found only on standard error and standard output
        // stays empty.
        if (c.Status == 2) {
            EXPECT_EQ(run.Out, ""); // nothing written but the reason
        }
    }
}

TEST(RiffdumpCompare, JsonObjectSaysWhereTheyDiffer) {
    TTempDir dir;
    const TSignal a = NoiseSignal(2, 20000);
    TSignal b = a;
    // One sample of channel 0, at frame 5000, changes, and b is written at 24 bits against a's 16,
    // so the format differs too.
    b[0][5000] = 0.25;
    const TRun run =
        Riffdump(dir, {"--json", "--compare", dir.Write("a.wav", SignalWave(a, feInt16)),
                       dir.Write("b.wav", SignalWave(b, feInt24))});
    // Exit 1 means the audio differs, and the JSON object is still printed.
    ASSERT_EQ(run.ExitStatus, 1) << run.Err;
    const TJsonValue json = ParseJson(run.Out);
    EXPECT_FALSE(Member(json, "sameAudio").Bool);
    EXPECT_EQ(Member(json, "offsetFrames").Number, 0);
    EXPECT_EQ(Member(json, "offsetSeconds").Number, 0);
    EXPECT_EQ(Member(json, "framesOnlyInA").Number, 0);
    const TJsonValue& channels = Member(json, "channels");
    ASSERT_EQ(channels.Items.size(), 2u);
    EXPECT_EQ(Member(channels.Items[0], "differingSamples").Number, 1);
    EXPECT_EQ(Member(channels.Items[0], "firstDifferingFrame").Number, 5000);
    // Channel 1 has no differing samples although its depth changed, so values are compared, not
    // stored bytes; with nothing differing, its largest difference is null.
    EXPECT_EQ(Member(channels.Items[1], "differingSamples").Number, 0);
    EXPECT_EQ(Member(channels.Items[1], "maxDifferenceDbfs").Kind, TJsonValue::jkNull);
    // The single changed frame makes one region, whose end is 5000.
    EXPECT_EQ(Member(json, "regionCount").Number, 1);
    EXPECT_EQ(Member(Member(json, "regions").Items.at(0), "end").Number, 5000);
    bool bitsSaid = false;
    // The depths appear among the metadata differences as the strings 16 and 24.
    for (const TJsonValue& field : Member(json, "metadata").Items)
        bitsSaid =
            bitsSaid || (Member(field, "field").String == "bitsPerSample" &&
                         Member(field, "a").String == "16" && Member(field, "b").String == "24");
    EXPECT_TRUE(bitsSaid);
}

TEST(RiffdumpCompare, FoldersArePairedByPath) {
    TTempDir dir;
    const TSignal a = NoiseSignal(1, 3000);
    TSignal changed = a;
    // Frame 100 of the only channel is set to 0, the frame the comparisons table must report.
    changed[0][100] = 0;
    for (const char* side : {"A", "B", "A/sub", "B/sub"})
        std::filesystem::create_directory(dir.Path / side);
    dir.Write("A/same.wav", SignalWave(a, feInt16));
    // The same samples as A/same.wav, stored as 32-bit float, are paired with it and judged the
    // same audio.
    dir.Write("B/same.wav", SignalWave(a, feFloat32));
    dir.Write("A/sub/changed.wav", SignalWave(a, feInt16));
    dir.Write("B/sub/changed.wav", SignalWave(changed, feInt16));
    dir.Write("A/only-a.wav", SignalWave(a, feInt16));
    // The upper-case extension still counts as a WAV file's name, so this file is listed as found
    // only in B.
    dir.Write("B/only-b.WAV", SignalWave(a, feInt16));
    dir.Write("B/readme.txt", {'x'}); // not a WAV file's name: not paired

    const std::string database = dir.File("results.db");
    const TRun one =
        Riffdump(dir, {"--json", "--db", database, "--compare-dirs", dir.File("A"), dir.File("B")});
    // A second run with two jobs and no database must print the same lines in the same order as
    // the first run.
    const TRun two =
        Riffdump(dir, {"--json", "-j", "2", "--compare-dirs", dir.File("A"), dir.File("B")});
    EXPECT_EQ(one.ExitStatus, 1) << one.Err;
    EXPECT_EQ(two.Out, one.Out);
    std::vector<std::pair<std::string, bool>> seen;
    std::size_t start = 0;
    // Each output line is one JSON object; the loop parses them one at a time, keeping the file
    // name under "a" and whether the audio matched.
    for (std::size_t end; (end = one.Out.find('\n', start)) != std::string::npos; start = end + 1) {
        const TJsonValue line = ParseJson(one.Out.substr(start, end - start));
        seen.emplace_back(std::filesystem::path(Member(line, "a").String).filename().string(),
                          Member(line, "sameAudio").Bool);
    }
    // Files found on one side only come first, then the paired ones by path, with the sub folder's
    // changed.wav last; the line for the B-only file still carries only-b.WAV under "a".
    const std::vector<std::pair<std::string, bool>> expected = {
        {"only-a.wav", false}, {"only-b.WAV", false}, {"same.wav", true}, {"changed.wav", false}};
    EXPECT_EQ(seen, expected);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    // ORDER BY path_a sorts A/only-a.wav, A/only-b.WAV, A/same.wav, A/sub/changed.wav in that
    // order, which matches the statuses expected below.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT status, first_differing_frame FROM comparisons "
                                 "ORDER BY path_a",
                                 -1, &rows, nullptr),
              SQLITE_OK);
    std::vector<std::string> statuses;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        statuses.push_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        // Only the row with status different is checked for its first differing frame.
        if (statuses.back() == "different") {
            EXPECT_EQ(sqlite3_column_int64(rows, 1), 100);
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    EXPECT_EQ(statuses, (std::vector<std::string>{"missing", "missing", "same", "different"}));

    // Merged with other results, the comparisons come along.
    const std::string merged = dir.File("merged.db");
    // Merging this database into a new one brings along its comparisons table, all four rows.
    ASSERT_EQ(Riffdump(dir, {"--merge", merged, database}).ExitStatus, 0);
    ASSERT_EQ(sqlite3_open(merged.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM comparisons", -1, &rows, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(rows, 0), 4);
    sqlite3_finalize(rows);
    sqlite3_close(db);

    // A pair that cannot be read makes the run's status 2 and still has its line.
    dir.Write("B/same.wav", {'R', 'I', 'F', 'F'});
    // B/same.wav now holds only the four bytes RIFF and cannot be read; the run ends with status
    // 2, still prints an error line for that pair and names it on standard error.
    const TRun bad = Riffdump(dir, {"--json", "--compare-dirs", dir.File("A"), dir.File("B")});
    EXPECT_EQ(bad.ExitStatus, 2);
    EXPECT_NE(bad.Out.find("\"error\""), std::string::npos);
    EXPECT_NE(bad.Err.find("same.wav cannot be compared"), std::string::npos);
}

} // namespace
