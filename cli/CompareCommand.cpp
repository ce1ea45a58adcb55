/*
 * Runs the --compare and --compare-dirs modes. CompareCommand parses the arguments into
 * TCompareCommandOptions, opens the results database when --db is given, and builds the pairs: one
 * pair for two files, or FolderPairs' list for two folders. RunInOrder then compares the pairs, on
 * up to Jobs workers only for folders, and hands each TPairOutcome in pair order to a writer
 * callback. That callback prints the outcome, keeps the worst status and writes the record to the
 * database. Workers only build outcomes, and a database failure turns the exit status into 2
 * whatever the audio said.
 */
#include "cli/CompareCommand.h"

#include "cli/DatabaseWork.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CompareJson.h"
#include "cli/CompareText.h"
#include "cli/FolderPairs.h"
#include "cli/ResultsDatabase.h"
#include "cli/RunInOrder.h"
#include "compare/CompareFiles.h"
#include "samples/ErrorMessage.h"
#include "samples/NameText.h"

namespace {

// Printed alone for -h and --help, and after the problem line on every usage error.
constexpr const char* Usage =
    "usage: riffdump [--json] [--offset FRAMES | --max-offset SECONDS] [--db FILE] --compare A B\n"
    "       riffdump [--json] [--offset FRAMES | --max-offset SECONDS] [--db FILE] [-j N]\n"
    "                --compare-dirs DIR_A DIR_B\n"
    "Compares the audio of A and B as values, each in its own encoding (a 16-bit file and its\n"
    "float copy with the same values hold the same audio), after finding B's offset against A.\n"
    "Says where and how much they differ, and the chunks and metadata that differ.\n"
    "  --json                one JSON object per pair and line\n"
    "  --max-offset SECONDS  look for B's offset this far either way (60 by default; 0 compares\n"
    "                        frame by frame)\n"
    "  --offset FRAMES       B's frame FRAMES + n holds A's frame n (no search; files of\n"
    "                        different rates are compared only so)\n"
    "  --compare-dirs        pair the WAV files (.wav .wave .bwf .rf64 .bw64) by their path\n"
    "                        below each folder; a file missing on one side differs\n"
    "  -j N                  compare N pairs at once; the output keeps the order of the paths\n"
    "  --db FILE             also write each pair into the comparisons table of the results\n"
    "                        database FILE\n"
    "Exit status: 0 when the audio is the same, 1 when it differs, 2 when a file cannot be\n"
    "read (the worst of all pairs).\n";

// The parsed command line: A and B are files, or folders when Folders is set. Jobs is used only
// with Folders, and an empty Database means no database is written.
struct TCompareCommandOptions {
    TCompareOptions Compare;
    bool Json = false;
    bool Folders = false;
    std::string A, B;
    int Jobs = 1;
    std::string Database;
};

// Reports a bad command line on standard error, followed by the full usage, and returns exit
// status 2, the same status an unreadable file gives.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "riffdump: %s\n%s", problem.c_str(), Usage);
    return 2;
}

// Reads a signed decimal frame count. Null, empty input, trailing characters, a value outside long
// long, or a magnitude above 2^52 all give nullopt. For example "-480" gives -480, while "12x"
// gives nothing.
std::optional<std::int64_t> ParseFrames(const char* text) {
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    // errno is cleared first, so an ERANGE from strtoll is not confused with an errno value left
    // over from an earlier call.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno != 0 || std::llabs(value) > (1LL << 52))
        return std::nullopt;
    return value;
}

// One pair's result as a worker builds it: the text for standard output and standard error, a
// status from 0 to 2, and the database row. The row is absent when comparing threw.
struct TPairOutcome {
    std::string Out, Err;
    int Status = 0;
    std::optional<TComparisonRecord> Record;
};

// log10 of a zero difference is minus infinity; this turns that (and NaN) into nullopt, so the
// database stores no value instead of a non-finite one.
std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Flattens a comparison into one database row. An unreadable pair keeps only its paths, status and
// reason. Otherwise the per-channel figures are folded over all channels: samples summed, first
// frame the smallest, last frame the largest, difference and RMS the largest, null depth the
// smallest.
TComparisonRecord RecordOf(const TCompareResult& r) {
    TComparisonRecord record;
    record.PathA = r.PathA;
    record.PathB = r.PathB;
    if (!r.Unreadable.empty()) {
        record.Status = "unreadable";
        record.Reason = r.UnreadablePath + ": " + r.Unreadable;
        return record;
    }
    record.Status = r.SameAudio ? "same" : "different";
    // The offset is stored only when values were compared, so both offset fields stay null
    // otherwise.
    if (r.ValuesCompared) {
        record.OffsetFrames = r.OffsetFrames;
        record.OffsetSeconds = r.OffsetSeconds();
    }
    record.OverlapFrames = r.OverlapFrames;
    record.FramesOnlyInA = r.FramesOnlyInA;
    record.FramesOnlyInB = r.FramesOnlyInB;
    std::uint64_t differing = 0;
    // depth starts at infinity so min takes any channel's null depth. With no channels it stays
    // infinite, and Finite stores it as null.
    double largest = 0, rms = 0, depth = INFINITY;
    for (const TChannelDifference& c : r.Channels) {
        differing += c.DifferingSamples;
        // value_or with the channel's own frame lets the first channel that has a difference seed
        // the minimum. For example, first frames 900 and 120 give 120.
        if (c.FirstDifferingFrame)
            record.FirstDifferingFrame =
                std::min(record.FirstDifferingFrame.value_or(*c.FirstDifferingFrame),
                         *c.FirstDifferingFrame);
        // value_or(0) seeds the maximum, since no frame number is below 0.
        if (c.LastDifferingFrame)
            record.LastDifferingFrame =
                std::max(record.LastDifferingFrame.value_or(0), *c.LastDifferingFrame);
        largest = std::max(largest, c.MaxDifference);
        rms = std::max(rms, c.DifferenceRms);
        depth = std::min(depth, c.NullDepthDb());
    }
    record.DifferingSamples = differing;
    // Linear amplitudes become dB via 20·log10. For example, 0.5 gives about -6.02, and 0 (no
    // difference) gives minus infinity, which is stored as null.
    record.MaxDifferenceDbfs = Finite(20 * std::log10(largest));
    record.DifferenceRmsDbfs = Finite(20 * std::log10(rms));
    record.NullDepthDb = Finite(depth);
    record.GainDb = r.GainDb;
    record.PolarityInverted = r.PolarityInverted;
    record.ChannelsSwapped = r.ChannelsSwapped;
    record.Regions = r.RegionCount;
    record.ChunkDifferences = r.Chunks.size();
    record.MetadataDifferences = r.Metadata.size();
    return record;
}

// Compares one pair and formats it. An unreadable file always puts a message on standard error.
// With lineEvenIfUnreadable, the JSON or text report also goes to standard output; the folder mode
// passes true, so every pair there keeps its line.
TPairOutcome ComparePair(const std::string& a, const std::string& b,
                         const TCompareCommandOptions& options, bool lineEvenIfUnreadable) {
    TPairOutcome outcome;
    const TCompareResult result = CompareFiles(a, b, options.Compare);
    // ExitStatus supplies the 0, 1 or 2 that the whole run folds into its worst status.
    outcome.Status = result.ExitStatus();
    outcome.Record = RecordOf(result);
    if (!result.Unreadable.empty()) {
        outcome.Err = "riffdump: " + NameText(result.UnreadablePath) +
                      " cannot be compared: " + result.Unreadable + "\n";
        if (!lineEvenIfUnreadable)
            return outcome; // nothing on standard output
    }
    outcome.Out = options.Json ? CompareJson(result) + "\n" : CompareText(result);
    return outcome;
}

// The outcome for a path found under only one folder: status 1 (differs), with nothing opened. InA
// tells which side has the file, so missing names the other side.
TPairOutcome MissingPair(const TFolderPair& pair, const TCompareCommandOptions& options) {
    TPairOutcome outcome;
    outcome.Status = 1;
    const std::string missing = pair.InA ? "B" : "A";
    if (options.Json)
        outcome.Out = MissingPairJson(pair.PathA, pair.PathB, missing) + "\n";
    else
        outcome.Out = "A: " + NameText(pair.PathA) + "\nB: " + NameText(pair.PathB) +
                      "\nThe audio differs.\nNote: " + missing + " has no such file.\n";
    TComparisonRecord record;
    record.PathA = pair.PathA;
    record.PathB = pair.PathB;
    record.Status = "missing";
    record.Reason = "missing in " + missing;
    outcome.Record = record;
    return outcome;
}

} // namespace

// True once --compare or --compare-dirs appears before a bare --. Arguments after -- are not
// looked at, so a file named --compare placed there does not switch modes.
bool IsCompareCommand(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            return false;
        if (argument == "--compare" || argument == "--compare-dirs")
            return true;
    }
    return false;
}

// Returns the worst pair status (0 same, 1 differs, 2 unreadable), or 2 for a usage error or a
// database error.
int CompareCommand(int argc, char* argv[]) {
    TCompareCommandOptions options;
    bool haveMaxOffset = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // next consumes the following argument and moves i past it, or gives nullptr at the end.
        // This way an option's value is never read again as an option.
        const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "--compare" || argument == "--compare-dirs") {
            const char* a = next();
            const char* b = next();
            if (a == nullptr || b == nullptr)
                return UsageError(argument + " needs two " +
                                  (argument == "--compare" ? "files" : "folders"));
            // A already set means a --compare or --compare-dirs was seen before; a second one is
            // refused.
            if (!options.A.empty())
                return UsageError("one --compare or --compare-dirs at a time");
            options.A = a;
            options.B = b;
            options.Folders = argument == "--compare-dirs";
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (argument == "--json" || argument == "--format=json") {
            options.Json = true;
        } else if (argument == "--format") {
            const char* format = next();
            if (format == nullptr ||
                (std::string(format) != "json" && std::string(format) != "text"))
                return UsageError("--format takes text or json with --compare");
            options.Json = std::string(format) == "json";
        } else if (argument == "--offset") {
            options.Compare.Offset = ParseFrames(next());
            if (!options.Compare.Offset)
                return UsageError("--offset needs a whole number of frames");
        } else if (argument == "--max-offset") {
            const char* value = next();
            char* end = nullptr;
            // !(seconds >= 0) also rejects NaN, which compares false. Text such as "inf" parses
            // but exceeds 86400, so it is refused as well.
            const double seconds = value ? std::strtod(value, &end) : -1;
            if (value == nullptr || *value == '\0' || *end != '\0' || !(seconds >= 0) ||
                seconds > 86400)
                return UsageError("--max-offset needs a number of seconds from 0 to 86400");
            options.Compare.MaxOffsetSeconds = seconds;
            haveMaxOffset = true;
        } else if (argument == "-j" || argument.rfind("-j", 0) == 0) {
            const char* jobs = argument == "-j" ? next() : argv[i] + 2;
            char* end = nullptr;
            const long value = jobs ? std::strtol(jobs, &end, 10) : 0;
            if (jobs == nullptr || *jobs == '\0' || *end != '\0' || value < 1 || value > 1024)
                return UsageError("-j needs a number of pairs from 1 to 1024");
            options.Jobs = int(value);
        } else if (argument == "--db") {
            const char* file = next();
            if (file == nullptr || *file == '\0')
                return UsageError("--db needs a FILE");
            options.Database = file;
        } else if (argument.empty() || argument[0] != '-') {
            return UsageError("--compare takes two files and --compare-dirs two folders: " +
                              NameText(argument) + " is one more");
        } else {
            return UsageError("with --compare: unknown option " + argument);
        }
    }
    // Checked only after every argument is read, so the two are refused together in either order.
    if (options.Compare.Offset && haveMaxOffset)
        return UsageError("--offset and --max-offset do not go together");

    // The database is opened before any pair is compared, so a bad FILE ends the run with status 2
    // before any report is printed.
    std::unique_ptr<TResultsDatabase> database;
    if (!options.Database.empty()) {
        try {
            database = std::make_unique<TResultsDatabase>(options.Database);
        } catch (const TDatabaseError& error) {
            std::fprintf(stderr, "riffdump: the database %s: %s\n",
                         NameText(options.Database).c_str(), error.what());
            return 2;
        }
    }
    std::vector<TFolderPair> pairs;
    if (options.Folders) {
        try {
            pairs = FolderPairs(options.A, options.B);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "riffdump: cannot read the folder %s\n",
                         NameText(error.what()).c_str());
            return 2;
        }
    } else {
        // A single pair of files has both presence flags set, so it is compared rather than
        // reported as missing.
        pairs.push_back({"", options.A, options.B, true, true});
    }

    int status = 0;
    bool databaseFailed = false;
    RunInOrder<TPairOutcome>(
        pairs.size(), options.Folders ? options.Jobs : 1,
        [&](std::size_t i) {
            const TFolderPair& pair = pairs[i];
            if (!pair.InA || !pair.InB)
                return MissingPair(pair, options);
            // Any exception while comparing one pair becomes a status-2 outcome with a message,
            // and the remaining pairs still run. Such an outcome carries no database record.
            try {
                return ComparePair(pair.PathA, pair.PathB, options, options.Folders);
            } catch (...) {
                TPairOutcome outcome;
                outcome.Status = 2;
                outcome.Err = "riffdump: " + NameText(pair.PathA) + " and " + NameText(pair.PathB) +
                              ": " + MessageWithFullStop(ErrorText(std::current_exception())) +
                              "\n";
                return outcome;
            }
        },
        [&](TPairOutcome& outcome) {
            // Standard output is flushed before the error text, so a pair's report appears ahead
            // of its message when both streams go to one terminal.
            std::fwrite(outcome.Out.data(), 1, outcome.Out.size(), stdout);
            if (!outcome.Err.empty()) {
                std::fflush(stdout);
                std::fwrite(outcome.Err.data(), 1, outcome.Err.size(), stderr);
            }
            status = std::max(status, outcome.Status);
            // After the first database failure, no further rows are attempted. DoDatabaseWork
            // returning false marks that failure.
            if (database && outcome.Record && !databaseFailed &&
                !DoDatabaseWork(options.Database, [&] { database->Write(*outcome.Record); }))
                databaseFailed = true;
        });
    // Flush runs once, after every pair has been written, and is skipped if a write already
    // failed.
    if (database && !databaseFailed &&
        !DoDatabaseWork(options.Database, [&] { database->Flush(); }))
        databaseFailed = true;
    return databaseFailed ? 2 : status;
}
