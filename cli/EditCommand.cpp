/*
 * Decides whether riffdump's arguments ask for an edit and, if they do, parses them into one edit
 * request and a list of files. IsEditCommand looks for any edit option before "--". RunEditCommand
 * parses every argument, refuses mixed or ill-formed requests, then repairs, verifies or edits
 * each file in turn. Each file's outcome goes through Report, and the highest status over all
 * files becomes the exit status. Every usage error prints its problem and then EditUsage, and
 * returns exRefused.
 */
#include "cli/EditCommand.h"

#include "cli/OptionValue.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "edit/EditFile.h"
#include "samples/NameText.h"

// Printed after every usage error's problem line; the header declares it extern.
const char* const EditUsage =
    "       riffdump --set FIELD=VALUE... [--remove FIELD|CHUNK]... [--embed-md5] [--to-riff]\n"
    "                [--force] [--dry-run] [--output OUT] FILE...\n"
    "       riffdump --verify-md5 FILE...\n"
    "       riffdump --repair --output OUT [--dry-run] FILE\n"
    "Edits: FIELD is bext.Description, bext.Originator, bext.OriginatorReference,\n"
    "bext.OriginationDate (yyyy-mm-dd), bext.OriginationTime (hh:mm:ss), bext.TimeReference\n"
    "(frames since midnight), bext.UMID (hexadecimal), bext.CodingHistory, bext.LoudnessValue,\n"
    "bext.LoudnessRange, bext.MaxTruePeakLevel, bext.MaxMomentaryLoudness,\n"
    "bext.MaxShortTermLoudness, INFO.XXXX (any four-character id), iXML=@FILE, axml=@FILE;\n"
    "VALUE @FILE reads the value from FILE. A bext chunk is made when missing. Values are\n"
    "checked against the report's rules first (--force writes them anyway), as is the file\n"
    "(a broken one is repaired first). The edit is written in place when the chunks before\n"
    "the audio have room, else the file is written anew beside itself, checked, synced and\n"
    "renamed over it; past 4 GiB it becomes RF64, and an RF64 file stays RF64 unless\n"
    "--to-riff. --embed-md5 keeps the audio's MD5 in an MD5 chunk (one there is checked\n"
    "first); --verify-md5 checks it. --repair writes every whole frame and whole chunk of a\n"
    "file a crash or a cut left, with right sizes, to OUT.\n"
    "Exit status of edits: 0 written (or nothing to do), 1 an MD5 chunk disagrees with the\n"
    "audio, 2 refused (a value, a broken file, a file that cannot be written) or a usage error.\n";

namespace {

const char* const EditOptions[] = {"--set",        "--remove", "--embed-md5",
                                   "--verify-md5", "--repair", "--to-riff"};

bool IsEditOption(const std::string& argument) {
    // An argument matches when it equals a name or starts with the name and "=", so
    // "--set=bext.Description=x" counts as an edit option but "--settle" does not.
    return std::any_of(std::begin(EditOptions), std::end(EditOptions), [&](const char* name) {
        return argument == name || argument.rfind(std::string(name) + "=", 0) == 0;
    });
}

int EditUsageError(const std::string& problem) {
    std::fprintf(stderr, "riffdump: %s\nusage:\n%s", problem.c_str(), EditUsage);
    return exRefused;
}

// Writes one file's outcome; returns its status.
int Report(const std::string& name, const TEditOutcome& outcome) {
    for (const std::string& line : outcome.Lines)
        std::printf("%s: %s\n", NameText(name).c_str(), line.c_str());
    // The outcome's lines are flushed before its errors go to stderr, so a buffered stdout cannot
    // print them after the errors.
    std::fflush(stdout);
    for (const std::string& error : outcome.Errors)
        std::fprintf(stderr, "riffdump: %s: %s\n", NameText(name).c_str(), error.c_str());
    return outcome.Exit;
}

} // namespace

bool IsEditCommand(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Everything after "--" is a file name, so a file called "--set" placed there does not
        // make the run an edit.
        if (argument == "--")
            return false;
        if (IsEditOption(argument))
            return true;
    }
    return false;
}

int RunEditCommand(int argc, char* argv[]) {
    TEditRequest request;
    std::vector<std::string> files;
    bool verify = false, repair = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = nullptr;
        const auto takes = [&](const std::string& name) {
            // A matched option can still leave value null. Each branch below turns that into its
            // own usage error.
            return TakesValue(argc, argv, i, name, value);
        };
        std::string problem;
        // An empty argument, or any argument after "--", is a file. A lone "-" is not a file here:
        // it falls through to the unknown-option error.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (takes("--set")) {
            // With no value there is nothing to parse, so the message says what the option needs;
            // otherwise ParseSetting's own problem is shown.
            const std::optional<TFieldEdit> edit =
                value ? ParseSetting(value, problem) : std::nullopt;
            if (!edit)
                return EditUsageError(value ? problem : "--set needs FIELD=VALUE");
            request.Edits.push_back(*edit);
        } else if (takes("--remove")) {
            const std::optional<TFieldEdit> edit =
                value ? ParseRemoval(value, problem) : std::nullopt;
            if (!edit)
                return EditUsageError(value ? problem : "--remove needs a FIELD or a CHUNK");
            request.Edits.push_back(*edit);
        } else if (takes("--output")) {
            if (value == nullptr || *value == '\0')
                return EditUsageError("--output needs a FILE");
            request.Output = value;
        } else if (argument == "--force") {
            request.Force = true;
        } else if (argument == "--dry-run") {
            request.DryRun = true;
        } else if (argument == "--to-riff") {
            request.ToRiff = true;
        } else if (argument == "--embed-md5") {
            request.EmbedMd5 = true;
        } else if (argument == "--verify-md5") {
            verify = true;
        } else if (argument == "--repair") {
            repair = true;
        } else {
            return EditUsageError("unknown option " + argument + " for an edit");
        }
    }
    // --embed-md5 or --to-riff alone is enough to make an edit. --force, --dry-run and --output
    // only modify one.
    const bool edits = !request.Edits.empty() || request.EmbedMd5 || request.ToRiff;
    if (files.empty())
        return EditUsageError("no FILE given");
    // Each mode counts as one, so --repair with --embed-md5 sums to 2 and is refused.
    if (int(edits) + int(verify) + int(repair) > 1)
        return EditUsageError("--repair and --verify-md5 go alone, not with other edits");
    // There is a single output target, so --repair or --output works on exactly one FILE.
    if ((repair || !request.Output.empty()) && files.size() != 1)
        return EditUsageError("--output takes one FILE");
    if (repair && request.Output.empty())
        return EditUsageError("--repair needs --output OUT: it never writes over the file");
    // The status is raised to the highest status over all files. One refused file among good ones
    // therefore sets the exit status, whatever the order of the files.
    int status = exOk;
    for (const std::string& file : files) {
        // Every file is processed even after an earlier one fails. --repair takes precedence over
        // --verify-md5, which takes precedence over an edit.
        const TEditOutcome outcome = repair   ? RepairFile(file, request.Output, request.DryRun)
                                     : verify ? VerifyMd5(file)
                                              : EditFile(file, request);
        status = std::max(status, Report(file, outcome));
    }
    return status;
}
