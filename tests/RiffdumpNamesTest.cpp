// Names as riffdump takes and shows them: any name the system accepts opens, a status line
// shows it escaped so no name passes for another line, and an export never goes over its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "wave/WaveBytes.h"

namespace {

TEST(RiffdumpNames, AnyNameOpensAndItsStatusLineShowsItEscaped) {
    struct TCase {
        std::string Name, Shown;
    };
    const TCase cases[] = {
        {"evil.wav: wsOk\nreal.wav", "evil.wav: wsOk\\nreal.wav"},
        {"\xFF\xFE bad.wav", "\\xFF\\xFE bad.wav"},
        {"tab\there\x1B.wav", "tab\\there\\x1B.wav"},
        {"back\\slash.wav", "back\\\\slash.wav"},
        {"caf\xC3\xA9.wav", "caf\xC3\xA9.wav"}, // UTF-8 stays as it is
    };
    TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        dir.Write(c.Name, PlainWave(TWaveBytes::Frames({{1, 2}})));
        const TRun run = RunProgram(RIFFDUMP_PATH, dir, {"--export", dir.File(c.Name)});
        EXPECT_EQ(run.ExitStatus, 0);
        EXPECT_EQ(run.Err, dir.File(c.Shown) + ": wsOk\n");
    }
}

// Names in the files table's CSV and in JSON: a name a spreadsheet would take for a formula
// stays text, control bytes are escaped as on a status line, and a name that is not UTF-8
// keeps its bytes in JSON beside the text that cannot hold them.
TEST(RiffdumpNames, CsvAndJsonKeepEveryNameAsItIs) {
    struct TCase {
        std::string Name, Cell, Hex; // the CSV's name cell; the JSON's fileHex, empty for none
    };
    const TCase cases[] = {
        {"=HYPERLINK(\"http:x\",\"y\").wav", "\"'=HYPERLINK(\"\"http:x\"\",\"\"y\"\").wav\"", ""},
        {"+1.wav", "'+1.wav", ""},
        {"-2.wav", "'-2.wav", ""},
        {"@sum.wav", "'@sum.wav", ""},
        {"a\x01"
         "b.wav",
         "a\\x01b.wav", ""},
        {"\xFF\xFE.wav", "\\xFF\\xFE.wav", "fffe2e776176"},
        {"\xC3\xBF\xC3\xBE.wav", "\xC3\xBF\xC3\xBE.wav", ""}, // the text those bytes read as
    };
    TTempDir dir;
    const std::string folder = std::filesystem::path(dir.File("x")).parent_path().string();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cell);
        dir.Write(c.Name, PlainWave(TWaveBytes::Frames({{1, 2}})));
        std::ofstream(dir.File("name.txt")) << c.Name << "\n";
        const TRun csv =
            RunProgram("/bin/sh", dir,
                       {"-c", "cd '" + folder +
                                  "' && '" RIFFDUMP_PATH "' --format csv --files-from name.txt"});
        EXPECT_NE(csv.Out.find("," + c.Cell + ","), std::string::npos) << csv.Out;
        const TRun json = RunProgram(RIFFDUMP_PATH, dir, {"--json", "--", dir.File(c.Name)});
        const std::string hex = "\"fileHex\":\"";
        const std::size_t at = json.Out.find(hex);
        if (c.Hex.empty()) {
            EXPECT_EQ(at, std::string::npos) << json.Out;
        } else {
            ASSERT_NE(at, std::string::npos) << json.Out;
            const std::size_t from = at + hex.size();
            const std::string value = json.Out.substr(from, json.Out.find('"', from) - from);
            std::string bytes;
            for (std::size_t i = 0; i + 1 < value.size(); i += 2)
                bytes += char(std::stoi(value.substr(i, 2), nullptr, 16));
            EXPECT_EQ(bytes, dir.File(c.Name)) << "the name's bytes, every one";
            EXPECT_EQ(value.substr(value.size() - c.Hex.size()), c.Hex);
        }
    }
}

// An export whose target is the file it reads, by the same name or through a link, is refused
// and the input stays as it was.
TEST(RiffdumpNames, AnExportOverItsOwnInputIsRefused) {
    TTempDir dir;
    const TBytes bytes = PlainWave(TWaveBytes::Frames({{1, 2}, {3, 4}}));
    const std::string wave = dir.Write("take.wav", bytes);
    ASSERT_EQ(link(wave.c_str(), dir.File("hard.wav").c_str()), 0);
    std::filesystem::create_symlink(wave, dir.File("soft.wav"));
    ASSERT_EQ(link(wave.c_str(), dir.File("take_out.dat").c_str()), 0);
    const std::vector<std::vector<std::string>> runs = {
        {"--export", "--output", wave, wave},
        {"--as-format", "--output", dir.File("hard.wav"), wave},
        {"--as-format", "--output", dir.File("soft.wav"), wave},
        {"--export", wave}, // its own NAME_out.dat is a second link to it
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments[arguments.size() - 2]);
        const TRun run = RunProgram(RIFFDUMP_PATH, dir, arguments);
        EXPECT_EQ(run.ExitStatus, 1);
        EXPECT_NE(run.Err.find("would be written over the file it reads"), std::string::npos)
            << run.Err;
        EXPECT_EQ(TTempDir::Read(wave), std::string(bytes.begin(), bytes.end()));
    }
}

} // namespace
