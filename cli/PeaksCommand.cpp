/*
 * Runs the --peaks command: it reads riffdump's arguments into a TPeaksArguments, reads the one
 * FILE through a TSourceFile, builds a waveform summary with MakePeaks and writes it through
 * WriteExportFile as binary or JSON, as the output name says. The order is parse, then the
 * overwrite check, then reading, then writing; each stage ends the run with its own exit status
 * and message. AsksForPeaks and IsPeaksOption are separate from the parser, so a caller can send
 * the arguments here first or refuse a summary option given without --peaks.
 */
#include "cli/PeaksCommand.h"

#include "cli/OptionValue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/SourceFile.h"
#include "peaks/MakePeaks.h"
#include "peaks/PeaksBinary.h"
#include "peaks/PeaksJson.h"
#include "samples/ErrorMessage.h"
#include "samples/ExportTarget.h"
#include "samples/NameText.h"
#include "wave/AudioFile.h"

namespace {

// Printed to stdout for --help with exit 0, and after the problem on stderr for a usage error.
constexpr const char* Usage =
    "usage: riffdump --peaks OUT.dat|OUT.json [--samples-per-pixel N | --pixels-per-second N]\n"
    "                [--bits 8|16] [--split-channels] [--] FILE\n"
    "(riffdump --help describes the options)\n";

// Chosen from the output name's ending once parsing has finished, not by an option.
enum TPeaksFileKind { pkBinary, pkJson };

struct TPeaksArguments {
    std::string Output;
    TPeaksFileKind Kind = pkBinary;
    TPeaksOptions Options;
    // Set with the count, so the exclusion with --pixels-per-second is checked after the loop and
    // the order of the two options does not matter.
    bool SamplesPerPixelGiven = false;
    std::vector<std::string> Files;
};

// Every usage problem ends the run with status 2, as the header promises.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "riffdump: %s\n%s", problem.c_str(), Usage);
    return 2;
}

// A whole number from 1 to `most`, written in decimal digits alone.
std::optional<std::uint32_t> CountFrom(const char* text, std::uint32_t most) {
    // A leading digit is required because strtoull would also take leading blanks and a sign: "-1"
    // would wrap to a huge value. The end check then rejects "12x", errno catches an overflow
    // (ERANGE), and the range rejects "0" and anything above `most`.
    if (text == nullptr || *text < '0' || *text > '9')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || value < 1 || value > most)
        return std::nullopt;
    return std::uint32_t(value);
}

// Only `text` is lowered, so `end` must be passed in lower case: "OUT.DAT" matches ".dat", but
// ".DAT" would match nothing.
bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = text[text.size() - end.size() + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != end[i])
            return false;
    }
    return true;
}

// Reads the arguments; an empty text when they are good, else what is wrong.
std::string ParseArguments(int argc, char* argv[], TPeaksArguments& arguments) {
    bool optionsEnded = false;
    bool pixelsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = nullptr;
        // TakesValue may advance `i` past a separate value, so the loop continues after that
        // value.
        const auto takes = [&](const std::string& name) {
            return TakesValue(argc, argv, i, name, value);
        };
        // A plain word, a lone "-" and everything after "--" count as FILE, so a file whose name
        // begins with '-' can follow "--".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            arguments.Files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return "help";
        } else if (takes("--peaks")) {
            // "--peaks --help" would otherwise write a summary to a file named --help.
            if (value != nullptr && (std::string(value) == "--help" || std::string(value) == "-h"))
                return "help";
            if (value == nullptr || *value == '\0')
                return "--peaks needs OUT.dat or OUT.json";
            arguments.Output = value;
        } else if (takes("--samples-per-pixel")) {
            const auto count = CountFrom(value, MostSamplesPerPixel);
            if (!count)
                return "--samples-per-pixel needs a number from 1 to " +
                       std::to_string(MostSamplesPerPixel);
            arguments.Options.SamplesPerPixel = *count;
            arguments.SamplesPerPixelGiven = true;
        } else if (takes("--pixels-per-second")) {
            const auto count = CountFrom(value, 0xFFFFFFFF);
            if (!count)
                return "--pixels-per-second needs a number from 1 to 4294967295";
            arguments.Options.PixelsPerSecond = *count;
            pixelsGiven = true;
        } else if (takes("--bits")) {
            const std::string bits = value ? value : "";
            if (bits != "8" && bits != "16")
                return "--bits takes 8 or 16";
            arguments.Options.Bits = bits == "8" ? 8 : 16;
        } else if (argument == "--split-channels") {
            arguments.Options.SplitChannels = true;
        } else {
            return "unknown option for --peaks: " + argument;
        }
    }
    // These checks run only after every argument has been read, so they see the final values.
    if (arguments.SamplesPerPixelGiven && pixelsGiven)
        return "--samples-per-pixel and --pixels-per-second exclude each other";
    if (arguments.Files.size() != 1)
        return "--peaks takes one FILE";
    if (EndsWith(arguments.Output, ".dat"))
        arguments.Kind = pkBinary;
    else if (EndsWith(arguments.Output, ".json"))
        arguments.Kind = pkJson;
    else
        return "--peaks writes OUT.dat (binary) or OUT.json; the name says which";
    return {};
}

} // namespace

// Stops at "--", so a FILE named --peaks after it does not switch on the command.
bool AsksForPeaks(int argc, char* argv[]) {
    bool peaks = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--peaks" || argument.rfind("--peaks=", 0) == 0)
            peaks = true;
    }
    return peaks;
}

bool IsPeaksOption(const std::string& argument) {
    for (const char* name :
         {"--samples-per-pixel", "--pixels-per-second", "--bits", "--split-channels"})
        if (argument == name || argument.rfind(std::string(name) + "=", 0) == 0)
            return true;
    return false;
}

int RunPeaksCommand(int argc, char* argv[]) {
    TPeaksArguments arguments;
    const std::string problem = ParseArguments(argc, argv, arguments);
    if (problem == "help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (!problem.empty())
        return UsageError(problem);
    const std::string& name = arguments.Files[0];
    // Read through one open descriptor, so the summary is of the file that was opened.
    const TSourceFile source(name);
    // Checked before reading, so the output never replaces the FILE that is being read.
    if (source.IsNamedBy(arguments.Output))
        return UsageError("--peaks " + NameText(arguments.Output) +
                          " would write over the FILE it reads");

    TPeaksSummary summary;
    // Two try blocks keep a file that cannot be summarised apart from an output that cannot be
    // written; the second message names the output.
    try {
        summary = MakePeaks(OpenAudioFile(source.ReadName(), true), arguments.Options);
    } catch (...) {
        std::fprintf(stderr, "riffdump: %s: %s\n", NameText(name).c_str(),
                     MessageWithFullStop(ErrorText(std::current_exception())).c_str());
        return 1;
    }
    try {
        WriteExportFile(arguments.Output, [&](TExportSink& sink) {
            // Adapts the sink to the TPeaksOutput callback that both writers take, so the two
            // formats share one export path.
            const TPeaksOutput out = [&](const char* bytes, std::size_t size) {
                sink.Write(bytes, size);
            };
            if (arguments.Kind == pkJson)
                WritePeaksJson(summary, out);
            else
                WritePeaksBinary(summary, out);
        });
    } catch (...) {
        std::fprintf(stderr, "riffdump: cannot write %s: %s\n", NameText(arguments.Output).c_str(),
                     MessageWithFullStop(ErrorText(std::current_exception())).c_str());
        return 1;
    }
    return 0;
}
