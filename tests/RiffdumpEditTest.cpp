// riffdump's edits as a user runs them: exit statuses, and files that cannot or must not be
// written (read-only, a FIFO, locked, a full disk) left untouched with no temporary file
// behind; a symbolic link's target edited; a rewrite killed at any moment.

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/support/EditFixtures.h"
#include "tests/support/RunProgram.h"

namespace {

// The path of the built program, passed both to RunProgram and to execl in the kill test.
const std::string Riffdump = RIFFDUMP_PATH;

// A plain WAV file of 300 frames; the locked-file test relies on each call building the same
// bytes.
TBytes Small() {
    return PlainWave(SomeFrames(300));
}

// The names in `dir` but the ones the test made.
std::vector<std::string> Names(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path)) {
        const std::string name = entry.path().filename().string();
        // stdout.txt and stderr.txt are the test's own files and are left out, so the listing
        // shows what the case made and anything riffdump left behind.
        if (name != "stdout.txt" && name != "stderr.txt")
            names.push_back(name);
    }
    // Sorting makes two listings of one folder compare equal whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RiffdumpEdit, ExitStatusesSayWrittenRefusedOrMismatched) {
    TTempDir dir;
    const std::string path = dir.Write("a.wav", Small());
    // A valid --set prints the field's old and new values, here from empty to "ok".
    TRun run = RunProgram(Riffdump, dir, {"--set", "bext.Description=ok", path});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Out.find("bext.Description: \"\" -> \"ok\""), std::string::npos) << run.Out;
    // A date that fails the origination-date rule is refused with exit 2, and the message names
    // the rule.
    run = RunProgram(Riffdump, dir, {"--set", "bext.OriginationDate=2024-1-5", path});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("rule bext.origination-date"), std::string::npos) << run.Err;
    run = RunProgram(Riffdump, dir, {"--set", "nonsense=1", path});
    EXPECT_EQ(run.ExitStatus, 2);
    // With no MD5 embedded, verification gives 1; after --embed-md5 the same check gives 0.
    run = RunProgram(Riffdump, dir, {"--verify-md5", path});
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    EXPECT_EQ(RunProgram(Riffdump, dir, {"--embed-md5", path}).ExitStatus, 0);
    EXPECT_EQ(RunProgram(Riffdump, dir, {"--verify-md5", path}).ExitStatus, 0);
    // A sound file has nothing to repair, so even with --output no file is written.
    run = RunProgram(Riffdump, dir, {"--repair", "--output", dir.File("out.wav"), path});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out, path + ": nothing to repair\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
    // Without --output, --repair is refused with 2.
    EXPECT_EQ(RunProgram(Riffdump, dir, {"--repair", path}).ExitStatus, 2); // no --output
    // --output leaves the source as it was.
    const std::string before = TTempDir::Read(path);
    run = RunProgram(Riffdump, dir,
                     {"--set", "INFO.INAM=copy", "--output", dir.File("copy.wav"), path});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(TTempDir::Read(path), before);
    ExpectKept(path, dir.File("copy.wav"), {"LIST"});
}

// Each file that cannot be edited: exit 2, its reason, the file as it was, nothing left behind.
TEST(RiffdumpEdit, FilesThatCannotBeWrittenAreLeftAsTheyWere) {
    // Each case makes its file in a fresh folder, returns the path riffdump is given, and names
    // the words its refusal must contain.
    const struct {
        const char* Name;
        std::function<std::string(const TTempDir&)> Make;
        const char* Reason;
    } cases[] = {
        {"read-only",
         [](const TTempDir& dir) {
             const std::string path = dir.Write("ro.wav", Small());
             chmod(path.c_str(), 0444);
             return path;
         },
         "read-only"},
        {"FIFO",
         [](const TTempDir& dir) {
             mkfifo(dir.File("fifo.wav").c_str(), 0644);
             return dir.File("fifo.wav");
         },
         "a FIFO"},
        {"missing", [](const TTempDir& dir) { return dir.File("none.wav"); }, "cannot find"},
        {"broken",
         [](const TTempDir& dir) {
             TBytes bytes = Small();
             // Dropping the last two bytes leaves the file short of its declared sizes, so the
             // edit asks for a repair first.
             bytes.erase(bytes.end() - 2, bytes.end());
             return dir.Write("cut.wav", bytes);
         },
         "Repair it first"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string path = c.Make(dir);
        // The listing is taken after Make, so the case's own file is in it, and any new name after
        // the run is one riffdump left.
        const std::vector<std::string> names = Names(dir);
        // A FIFO or a missing path has no contents to compare, and opening a FIFO for reading
        // would wait for a writer that never comes.
        const bool regular = std::filesystem::is_regular_file(path);
        const std::string before = regular ? TTempDir::Read(path) : "";
        const TRun run = RunProgram(Riffdump, dir, {"--set", "bext.Description=x", path});
        EXPECT_EQ(run.ExitStatus, 2) << c.Name;
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << c.Name << ": " << run.Err;
        EXPECT_EQ(Names(dir), names) << c.Name;
        if (regular) {
            EXPECT_EQ(TTempDir::Read(path), before) << c.Name;
        }
    }
}

TEST(RiffdumpEdit, LockedFileIsRefused) {
    TTempDir dir;
    const std::string path = dir.Write("locked.wav", Small());
    const int fd = open(path.c_str(), O_RDONLY);
    // The shared flock is held through the whole run and released only by the close after it.
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    const TRun run = RunProgram(Riffdump, dir, {"--set", "bext.Description=x", path});
    close(fd);
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("locked"), std::string::npos) << run.Err;
    // Because Small() builds the same bytes every time, a fresh copy stands for the original
    // contents.
    EXPECT_EQ(TTempDir::Read(path), TTempDir::Read(dir.Write("same.wav", Small())));
}

TEST(RiffdumpEdit, SymbolicLinkTargetIsEditedAndTheLinkKept) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path / "real");
    const std::string target = dir.Write("real/a.wav", Small());
    chmod(target.c_str(), 0640);
    // The link's name holds a newline and the byte 0xFF, which the output must show escaped as
    // backslash-n and backslash-xFF.
    const std::string link = dir.File("link\n\xFF.wav"); // a name with any bytes
    std::filesystem::create_symlink(target, link);
    const TRun run = RunProgram(Riffdump, dir, {"--set", "bext.Description=linked", link});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Out.find("link\\n\\xFF.wav: "), std::string::npos) << run.Out;
    // The edit goes to the target: the link stays a link, and the target gets the Description and
    // keeps its 0640 mode.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(MetadataOf(OpenAudioFile(target, false)).Bext->Description, "linked");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    // Afterwards the target's folder holds only a.wav, so no temporary file is left next to it.
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path / "real"))
            names.push_back(e.path().filename().string());
        return names;
    }());
}

TEST(RiffdumpEdit, FullDiskLeavesTheFileAndNoTemporaryFile) {
    TTempDir dir;
    const std::string mountPoint = dir.File("small");
    std::filesystem::create_directory(mountPoint);
    // Only root can mount the tmpfs; without root, or if the mount fails, the test is skipped, not
    // failed.
    if (geteuid() != 0 || mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (needs root): the full disk is "
                        "not tried";
    // 100000 frames at 4 bytes make 400,000 bytes, so a second full copy cannot fit beside it in
    // 512 KiB.
    const TBytes bytes = PlainWave(SomeFrames(100000)); // 400 KB: no room for a second copy
    const std::string path = mountPoint + "/full.wav";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const TRun run = RunProgram(Riffdump, dir, {"--set", "bext.Description=no room", path});
    // The file and the folder listing are read before umount, since a tmpfs's contents are gone
    // once it is unmounted.
    const std::string after = TTempDir::Read(path);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(mountPoint))
        names.push_back(e.path().filename().string());
    umount(mountPoint.c_str());
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("the disk is full"), std::string::npos) << run.Err;
    EXPECT_EQ(after, std::string(bytes.begin(), bytes.end()));
    // Only full.wav remains: any temporary file riffdump started was removed.
    EXPECT_EQ(names, std::vector<std::string>{"full.wav"});
}

// A rewrite of a 64 MB file killed at moments from its start to its end: the name holds the
// original or the complete edit, and no temporary file is left.
TEST(RiffdumpEdit, RewriteKilledAtAnyMomentLeavesOriginalOrEdit) {
    TTempDir dir;
    // 16 << 20 is 16,777,216 frames, 64 MiB at 4 bytes a frame, large enough that kills can land
    // during the rewrite.
    const TBytes bytes = PlainWave(SomeFrames(16 << 20));
    const std::string original(bytes.begin(), bytes.end());
    const std::string done = dir.Write("done.wav", bytes);
    // One uninterrupted run on done.wav gives the bytes of a complete edit; done.wav is then
    // removed so the listing below can hold only k.wav.
    ASSERT_EQ(RunProgram(Riffdump, dir, {"--set", "bext.Description=killed?", done}).ExitStatus, 0);
    const std::string edited = TTempDir::Read(done);
    std::filesystem::remove(done);
    int originals = 0, edits = 0;
    for (int delayMs : {0, 1, 3, 10, 30, 60, 100, 150, 250, 400}) {
        // k.wav is written afresh each round, so every kill starts from the original bytes.
        const std::string path = dir.Write("k.wav", bytes);
        const pid_t child = fork();
        if (child == 0) {
            // Standard output goes to /dev/null, while standard error stays the test's own.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl(Riffdump.c_str(), Riffdump.c_str(), "--set", "bext.Description=killed?",
                  path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Delays from 0 to 400 ms spread the kills over the rewrite, and SIGKILL gives riffdump no
        // chance to clean up.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string now = TTempDir::Read(path);
        // Each outcome must be whole, either the original bytes or the edited ones, with no other
        // name left in the folder.
        EXPECT_TRUE(now == original || now == edited) << "killed after " << delayMs << " ms";
        originals += now == original;
        edits += now == edited;
        EXPECT_EQ(Names(dir), std::vector<std::string>{"k.wav"}) << "killed after " << delayMs;
    }
    // The first kills come before the rename; how many of the later ones come after it
    // depends on the machine's speed.
    EXPECT_GT(originals, 0);
    // Both counts go into the test's recorded properties, since how many kills land after the
    // rename varies.
    RecordProperty("kills_leaving_the_original", originals);
    RecordProperty("kills_leaving_the_edit", edits);
}

} // namespace
