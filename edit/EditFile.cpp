/*
 * Runs the three edit commands from a file's name to an outcome. Each opens the file through
 * TEditTarget and OpenAudioFile, plans, and then refuses, reports or writes. EditFile asks
 * PlanEdit for a plan and writes it either in place through WriteInPlace or anew through
 * RewriteFile. RepairFile plans with PlanRepair and always writes anew to another file, and
 * VerifyMd5 only compares digests. A TEditError thrown along the way is caught and becomes a
 * refusal with exit status 2, so the caller gets an outcome for those errors, not an exception.
 */
#include "edit/EditFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

#include "edit/AudioMd5.h"
#include "edit/EditPlan.h"
#include "edit/EditTarget.h"
#include "edit/FileRewrite.h"
#include "edit/InPlaceWrite.h"
#include "edit/RepairPlan.h"
#include "report/AudioDigest.h"
#include "wave/AudioFile.h"

namespace {

// Builds a fresh outcome, so no Lines gathered before the refusal are carried into it. The exit
// defaults to exRefused (2); MD5 disagreements pass exMismatch (1).
TEditOutcome Refused(std::vector<std::string> reasons, int exit = exRefused) {
    TEditOutcome outcome;
    outcome.Exit = exit;
    outcome.Errors = std::move(reasons);
    return outcome;
}

// The file a new file goes to: a link's target where the name is a link, and whether it is
// `source` itself.
std::string OutputPath(const std::string& output, const struct stat& source, bool& isSource) {
    struct stat info {};
    // The output counts as the source when it has the same device and inode, so another spelling
    // of the path, or a hard or symbolic link to the source, is caught. An output that does not
    // exist yet fails stat and is not the source.
    isSource = stat(output.c_str(), &info) == 0 && info.st_dev == source.st_dev &&
               info.st_ino == source.st_ino;
    char resolved[PATH_MAX];
    // A name realpath cannot resolve, such as a file still to be made, is kept as given.
    return realpath(output.c_str(), resolved) != nullptr ? std::string(resolved) : output;
}

// The audio's digest checked against a stored one. Returns the digest to store, none when
// the stored one agrees already; a disagreement refuses unless forced.
std::optional<TMd5Bytes> Md5ToStore(const TAudioFile& file, int fd, bool force,
                                    TEditOutcome& outcome) {
    // The three empty returns look alike, and the caller tells them apart by outcome.Exit. Only
    // the two refusals move it away from exOk.
    const std::optional<TMd5Bytes> computed = AudioMd5(file, fd);
    if (!computed) {
        outcome = Refused({"the file has no data chunk to digest"});
        return std::nullopt;
    }
    const std::optional<TMd5Bytes> stored = StoredMd5(file);
    // An agreeing chunk leaves options.Md5 empty, so no MD5 chunk edit is planned.
    if (stored && *stored == *computed) {
        outcome.Lines.push_back("MD5 " + Md5Text(*computed) + ": the MD5 chunk agrees already");
        return std::nullopt;
    }
    if (stored && !force) {
        outcome = Refused({"the MD5 chunk says " + Md5Text(*stored) + " but the audio's is " +
                           Md5Text(*computed) + " (rule md5.mismatch); --force replaces it"},
                          exMismatch);
        return std::nullopt;
    }
    // Reached when there is no MD5 chunk, or when a disagreeing one is overridden by --force. The
    // line shows the old digest or (none).
    outcome.Lines.push_back("MD5 " + (stored ? Md5Text(*stored) : std::string("(none)")) + " -> " +
                            Md5Text(*computed));
    return computed;
}

} // namespace

TEditOutcome EditFile(const std::string& name, const TEditRequest& request) {
    TEditOutcome outcome;
    try {
        const bool toOther = !request.Output.empty();
        // The second argument is true only when this name itself may be written: not a dry run and
        // no other output.
        std::unique_ptr<TEditTarget> target =
            std::make_unique<TEditTarget>(name, !request.DryRun && !toOther);
        bool outputIsSource = false;
        const std::string output =
            toOther ? OutputPath(request.Output, target->Info(), outputIsSource) : target->Path();
        // An output that resolves to the source is reopened as if the source were being written
        // over. Just below, such an output is also allowed an in-place edit.
        if (outputIsSource && !request.DryRun)
            target = std::make_unique<TEditTarget>(name, true); // locked for writing
        const TAudioFile file = OpenAudioFile(target->Path(), false);
        TEditOptions options;
        options.Force = request.Force;
        options.ToRiff = request.ToRiff;
        options.InPlaceAllowed = !toOther || outputIsSource;
        options.MostRiffBytes = request.MostRiffBytes;
        // A digest is sought only for WAV files whose bytes were loaded; other files go on to
        // PlanEdit, which refuses them.
        if (request.EmbedMd5 && file.Bytes && file.Facts.IsWave) {
            options.Md5 = Md5ToStore(file, target->Fd(), request.Force, outcome);
            if (outcome.Exit != exOk)
                return outcome;
        }
        const TEditPlan plan = PlanEdit(file, request.Edits, options);
        // If the plan still refuses, Refused returns a new outcome, and these forced lines and any
        // MD5 line are not kept.
        for (const std::string& forced : plan.Forced)
            outcome.Lines.push_back("forced: " + forced);
        if (!plan.Refusals.empty())
            return Refused(plan.Refusals);
        outcome.Lines.insert(outcome.Lines.end(), plan.Changes.begin(), plan.Changes.end());
        if (!plan.Changed) {
            outcome.Lines.push_back("nothing changes; the file is left as it is");
            return outcome;
        }
        if (request.DryRun) {
            outcome.Lines.push_back("dry run, nothing written; it would be " + plan.Why);
            return outcome;
        }
        if (plan.InPlace) {
            WriteInPlace(*target, plan);
        } else {
            // Writing anew gives the name a new file: other names of the old one keep it.
            if (!toOther && target->Info().st_nlink > 1 && !request.Force)
                return Refused({"the file has " + std::to_string(target->Info().st_nlink) +
                                " names (hard links); writing it anew would leave the others "
                                "with the old file (--force writes it)"});
            target->CheckUnchanged();
            TRewrite rewrite;
            rewrite.Target = output;
            rewrite.SourceFd = target->Fd();
            rewrite.SourceBytes = file.Bytes->Data();
            rewrite.SourceSize = file.Bytes->Size();
            // Keep carries the source's stat only when the new file stands in for the source; a
            // file written elsewhere gets none.
            if (!toOther || outputIsSource)
                rewrite.Keep = target->Info();
            RewriteFile(plan.Layout, rewrite);
        }
        outcome.Lines.push_back(plan.Why);
    } catch (const TEditError& error) {
        return Refused({error.what()});
    }
    return outcome;
}

// Exit 0 when the stored digest matches, 1 when the MD5 chunk is missing or differs, and 2 when
// there is no data chunk or a TEditError is thrown.
TEditOutcome VerifyMd5(const std::string& name) {
    try {
        const TEditTarget target(name, false);
        const TAudioFile file = OpenAudioFile(target.Path(), false);
        const std::optional<TMd5Bytes> computed = AudioMd5(file, target.Fd());
        if (!computed)
            return Refused({"the file has no data chunk to digest"});
        const std::optional<TMd5Bytes> stored = StoredMd5(file);
        if (!stored)
            return Refused({"the file keeps no MD5 chunk; the audio's is " + Md5Text(*computed) +
                            " (rule md5.missing)"},
                           exMismatch);
        if (*stored != *computed)
            return Refused({"the MD5 chunk says " + Md5Text(*stored) + " but the audio's is " +
                            Md5Text(*computed) + " (rule md5.mismatch)"},
                           exMismatch);
        TEditOutcome outcome;
        outcome.Lines.push_back("MD5 " + Md5Text(*computed) + ": the MD5 chunk agrees");
        return outcome;
    } catch (const TEditError& error) {
        return Refused({error.what()});
    }
}

TEditOutcome RepairFile(const std::string& name, const std::string& output, bool dryRun,
                        std::uint64_t mostRiffBytes) {
    try {
        const TEditTarget target(name, false);
        bool outputIsSource = false;
        const std::string path = OutputPath(output, target.Info(), outputIsSource);
        // Compared by device and inode, so even a link to the source is refused before anything is
        // read.
        if (outputIsSource)
            return Refused({"a repair writes a new file, never over the one it repairs"});
        const TAudioFile file = OpenAudioFile(target.Path(), false);
        const TRepairPlan plan = PlanRepair(file, mostRiffBytes);
        if (!plan.Refusal.empty())
            return Refused({plan.Refusal});
        TEditOutcome outcome;
        // An empty list of changes writes nothing, even though an output was named.
        if (plan.Changes.empty()) {
            outcome.Lines.push_back("nothing to repair");
            return outcome;
        }
        outcome.Lines = plan.Changes;
        const std::string kept = std::to_string(plan.FramesKept) + " whole frames kept (" +
                                 std::to_string(plan.AudioBytesKept) + " bytes of audio)";
        if (dryRun) {
            outcome.Lines.push_back(kept + "; dry run, nothing written");
            return outcome;
        }
        target.CheckUnchanged();
        TRewrite rewrite;
        rewrite.Target = path;
        rewrite.SourceFd = target.Fd();
        rewrite.SourceBytes = file.Bytes->Data();
        rewrite.SourceSize = file.Bytes->Size();
        // No Keep is set, unlike in EditFile, since the output is never the source.
        RewriteFile(plan.Layout, rewrite);
        // The line names the output as the user gave it, not the path realpath resolved.
        outcome.Lines.push_back(kept + "; written to " + output);
        return outcome;
    } catch (const TEditError& error) {
        return Refused({error.what()});
    }
}
