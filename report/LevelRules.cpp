/*
 * Turns measured facts and a quality report into findings, each with a rule id, a pass flag, a
 * message and a place in the file. AudioFindings first adds the MD5 findings. When the report
 * holds measurements, it then adds clipping, per-channel level findings that JoinChannels merges
 * into one finding a rule, passing findings for rules no channel failed, and loudness findings
 * when loudness was measured. ExpectationFindings compares the format and chunk list with what the
 * policy asks for, and checks each expectation only when the policy sets it. The helpers build the
 * places and the plural and channel-list text the messages share.
 */
#include "report/LevelRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "report/ReportNumbers.h"

namespace {

// Takes the first chunk whose id matches exactly, trailing spaces included (as in "MD5 "). When
// none matches, the place stays default with an empty Chunk, which ExpectationFindings reads as
// "not there".
TRulePlace ChunkPlace(const TAudioFacts& facts, const std::string& id) {
    TRulePlace where;
    for (const TAudioChunk& chunk : facts.Chunks)
        if (chunk.Id == id) {
            where.Chunk = id;
            where.Offset = chunk.Offset;
            break;
        }
    return where;
}

TRulePlace FramePlace(std::optional<std::uint64_t> frame, int channel) {
    TRulePlace where;
    where.Frame = frame;
    where.Channel = channel;
    return where;
}

// A finding of the channel as a whole: no frame is more its place than another.
TRulePlace ChannelPlace(int channel) {
    return FramePlace(std::nullopt, channel);
}

std::optional<std::uint64_t> Earliest(std::optional<std::uint64_t> a,
                                      std::optional<std::uint64_t> b) {
    // An absent value yields the other, and two absent values yield nullopt. For example, a first
    // NaN at frame 90 with no infinity gives 90.
    return !a ? b : !b ? a : std::min(*a, *b);
}

// "1 value", "2 values".
std::string Counted(std::uint64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string ChannelName(std::size_t c) {
    // Indexes are zero-based but shown from 1: index 0 reads "channel 1".
    return "channel " + std::to_string(c + 1);
}

// Channels counted from 1, runs of neighbours joined: "1-3, 7, 9-65535".
std::string ChannelList(const std::vector<int>& channels) {
    std::string text;
    // Expects ascending indexes, as JoinChannels collects them. A run of exactly two is written as
    // a pair, not a range. {0,1,2,6,8,9} gives "1-3", then ", 7", then "9, 10": "1-3, 7, 9, 10".
    for (std::size_t i = 0; i < channels.size();) {
        std::size_t j = i;
        while (j + 1 < channels.size() && channels[j + 1] == channels[j] + 1)
            ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(channels[i] + 1);
        if (j > i)
            text += (j == i + 1 ? ", " : "-") + std::to_string(channels[j] + 1);
        i = j + 1;
    }
    return text;
}

// A rule that fails on several channels is one finding that lists them, placed where it is
// first met: a header that claims 65,535 silent channels makes one line, not 65,535.
void JoinChannels(const std::vector<TFinding>& ofChannels, const TPolicy& policy,
                  std::vector<TFinding>& findings) {
    // Only ids listed here are copied from ofChannels into findings, so every per-channel rule
    // AudioFindings emits needs an entry with its plural wording.
    const std::pair<const char*, std::string> said[] = {
        {"level.dc-offset",
         "have a DC offset beyond " + Plain(policy.DcOffsetMax) + " of full scale"},
        {"level.bits-in-use", "leave their lowest bits always 0"},
        {"level.silence", "hold digital silence only"},
        {"level.float-invalid", "hold NaN or infinite values"},
        {"level.float-overs", "hold values beyond full scale"},
    };
    for (const auto& [id, plural] : said) {
        std::vector<int> failing;
        const TFinding* first = nullptr;
        for (const TFinding& f : ofChannels) {
            if (f.Id != id)
                continue;
            // Channels arrive in loop order from AudioFindings, so the list is ascending. Each
            // per-channel finding carries its channel, set through FramePlace or ChannelPlace.
            failing.push_back(f.Where.Channel.value_or(0));
            // The earliest frame names the place; without frames, the first channel.
            if (!first ||
                (f.Where.Frame && (!first->Where.Frame || *f.Where.Frame < *first->Where.Frame)))
                first = &f;
        }
        // One failing channel keeps its own message and place unchanged.
        if (failing.size() == 1)
            findings.push_back(*first);
        else if (!failing.empty()) {
            std::string example = first->Message;
            // Lowers the first letter so the example reads as a clause after the semicolon, e.g.
            // "...beyond 0.01 of full scale; the DC offset of channel 2 is ...".
            example[0] = char(std::tolower(static_cast<unsigned char>(example[0])));
            findings.push_back({id, false,
                                "Channels " + ChannelList(failing) + " " + plural + "; " + example,
                                first->Where});
        }
    }
}

} // namespace

std::vector<TFinding> AudioFindings(const TAudioFacts& facts, const TQualityReport& report,
                                    const TPolicy& policy) {
    std::vector<TFinding> findings;
    const TMd5Report& md5 = report.Md5;
    // The comparison is made only when both a stored and a computed digest exist, and it passes
    // when they agree.
    if (md5.Stored && md5.Computed)
        findings.push_back(
            {"md5.mismatch", md5.Agree(),
             md5.Agree()
                 ? "The MD5 chunk agrees with the audio data: " + Md5Text(*md5.Computed) + "."
                 : "The MD5 chunk says " + Md5Text(*md5.Stored) + " but the audio data's is " +
                       Md5Text(*md5.Computed) +
                       (md5.CutShort ? " (of the bytes present: the data is cut short)." : "."),
             ChunkPlace(facts, "MD5 ")});
    // Always emitted: it passes exactly when the file stores a digest, and it is placed at the
    // chunk only then.
    findings.push_back(
        {"md5.missing", md5.Stored.has_value(),
         md5.Stored ? "The file keeps an MD5 chunk." : "The file keeps no MD5 chunk.",
         md5.Stored ? ChunkPlace(facts, "MD5 ") : TRulePlace{}});
    // Without measurements, only the MD5 findings are returned.
    if (!report.Measured)
        return findings;

    const auto& channels = report.Levels.Channels;
    // Clipping: the first run is the place.
    std::uint64_t runs = 0, samples = 0;
    for (const TChannelLevels& c : channels) {
        runs += c.ClippedRuns;
        samples += c.ClippedSamples;
    }
    TRulePlace clipPlace;
    // The place comes from the front entry of Runs. With no entries it stays default, even if the
    // channel totals count runs.
    if (!report.Levels.Runs.empty())
        clipPlace =
            FramePlace(report.Levels.Runs.front().First, report.Levels.Runs.front().Channel);
    // Passes only with no runs. With 1 run of 5 samples and ClipRunLength 3, it reads "1 clipped
    // run (5 samples at full scale, 3 or more in a row)."
    findings.push_back({"level.clipping", runs == 0,
                        runs == 0
                            ? "No clipped runs of " + std::to_string(policy.ClipRunLength) +
                                  " or more samples at full scale."
                            : Counted(runs, "clipped run") + " (" + Counted(samples, "sample") +
                                  " at full scale, " + std::to_string(policy.ClipRunLength) +
                                  " or more in a row).",
                        clipPlace});

    // Findings of single channels, joined below into one finding a rule.
    std::vector<TFinding> ofChannels;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const TChannelLevels& level = channels[c];
        // Both signs count, and an offset equal to the limit passes.
        if (std::fabs(level.DcOffset) > policy.DcOffsetMax)
            ofChannels.push_back({"level.dc-offset", false,
                                  "The DC offset of " + ChannelName(c) + " is " +
                                      Fixed(level.DcOffset, 6) + " of full scale, beyond " +
                                      Plain(policy.DcOffsetMax) + ".",
                                  ChannelPlace(int(c))});
        // Only PCM is checked, and a count of 0 is not reported here. With ValueBits 24 and 16
        // bits in use, the message says the lowest 8 are always 0.
        if (level.BitsInUse && *level.BitsInUse > 0 && facts.Format.Encoding == sePcm &&
            *level.BitsInUse < facts.Format.ValueBits)
            ofChannels.push_back(
                {"level.bits-in-use", false,
                 ChannelName(c) + " uses " + std::to_string(*level.BitsInUse) + " of its " +
                     std::to_string(facts.Format.ValueBits) + " bits: the lowest " +
                     std::to_string(facts.Format.ValueBits - *level.BitsInUse) + " are always 0.",
                 ChannelPlace(int(c))});
        // A channel is silent only when its silent head spans every frame, so a file of 0 frames
        // is never called silent. The place covers frames 0 to Frames-1.
        if (level.SilenceHeadFrames == facts.Frames && facts.Frames > 0) {
            TRulePlace silent = FramePlace(0, int(c));
            silent.LastFrame = facts.Frames - 1;
            ofChannels.push_back(
                {"level.silence", false, ChannelName(c) + " holds digital silence only.", silent});
        }
        // Placed at the earlier of the first NaN and the first infinity, whichever exist.
        if (level.NaN + level.Inf > 0)
            ofChannels.push_back({"level.float-invalid", false,
                                  ChannelName(c) + " holds " + Counted(level.NaN, "NaN value") +
                                      " and " + Counted(level.Inf, "infinite value") + ".",
                                  FramePlace(Earliest(level.FirstNaN, level.FirstInf), int(c))});
        if (level.Overs > 0)
            ofChannels.push_back(
                {"level.float-overs", false,
                 ChannelName(c) + " holds " + Counted(level.Overs, "value") + " beyond full scale.",
                 FramePlace(level.FirstOver, int(c))});
    }
    // Runs after every channel is visited, so each rule becomes at most one finding.
    JoinChannels(ofChannels, policy, findings);

    // Adds a passing, placeless finding only when no finding with that id exists yet, so it must
    // run after JoinChannels.
    const auto passed = [&](const char* id, const std::string& text) {
        const bool said = std::any_of(findings.begin(), findings.end(),
                                      [&](const TFinding& f) { return f.Id == id; });
        if (!said)
            findings.push_back({id, true, text, {}});
    };
    passed("level.dc-offset",
           "Every channel's DC offset is within " + Plain(policy.DcOffsetMax) + " of full scale.");
    passed("level.silence", "Every channel holds more than digital silence.");
    // The bits rule passes only for PCM and the float rules only for float, so other encodings get
    // neither passing finding.
    if (facts.Format.Encoding == sePcm)
        passed("level.bits-in-use",
               "Every channel uses all its " + std::to_string(facts.Format.ValueBits) + " bits.");
    if (facts.Format.Encoding == seFloat) {
        passed("level.float-invalid", "No NaN or infinite values.");
        passed("level.float-overs", "No values beyond full scale.");
    }

    if (report.Loudness) {
        const TLoudness& loud = *report.Loudness;
        // Picks the channel with the highest dBTP, and ties keep the lower index. A silent channel
        // reads -infinity and never wins against sound.
        std::size_t worst = 0;
        for (std::size_t c = 1; c < loud.TruePeakDbtp.size(); ++c)
            if (loud.TruePeakDbtp[c] > loud.TruePeakDbtp[worst])
                worst = c;
        if (!loud.TruePeakDbtp.empty()) {
            const double peak = loud.TruePeakDbtp[worst];
            // A peak equal to the limit passes, and so does -infinity (a silent file).
            const bool ok = !(peak > policy.TruePeakMax);
            // The place is given only on failure; at() requires TruePeakFrame to have an entry for
            // the worst channel.
            findings.push_back(
                {"level.true-peak", ok,
                 "The true peak is " + Fixed(peak, 2) + " dBTP (" + ChannelName(worst) +
                     "); at most " + Fixed(policy.TruePeakMax, 2) + " dBTP is allowed.",
                 ok ? TRulePlace{} : FramePlace(loud.TruePeakFrame.at(worst), int(worst))});
        }
        if (policy.LoudnessTarget) {
            // With integrated loudness -24.5, target -23 and tolerance 1, off is -1.5, beyond 1,
            // so the finding fails.
            const double off = loud.Integrated - *policy.LoudnessTarget;
            const bool ok = std::fabs(off) <= policy.LoudnessTolerance;
            findings.push_back({"loudness.integrated",
                                ok,
                                "Integrated loudness is " + Fixed(loud.Integrated, 1) +
                                    " LUFS; the target is " + Fixed(*policy.LoudnessTarget, 1) +
                                    " LUFS +/- " + Fixed(policy.LoudnessTolerance, 1) + " LU.",
                                {}});
        } else {
            // With no target, the finding always passes and only reports the value.
            findings.push_back({"loudness.integrated",
                                true,
                                "Integrated loudness is " + Fixed(loud.Integrated, 1) +
                                    " LUFS (no target is set).",
                                {}});
        }
        // The range rule runs only when a maximum is set. A NaN range (a file under 3 s) passes
        // with its own message rather than being compared.
        if (policy.LoudnessRangeMax && std::isnan(loud.Range))
            findings.push_back({"loudness.range",
                                true,
                                "The file has no loudness range: it is shorter than the 3 s "
                                "a range is measured over.",
                                {}});
        else if (policy.LoudnessRangeMax)
            findings.push_back({"loudness.range",
                                !(loud.Range > *policy.LoudnessRangeMax),
                                "Loudness range is " + Fixed(loud.Range, 1) + " LU; at most " +
                                    Fixed(*policy.LoudnessRangeMax, 1) + " LU is allowed.",
                                {}});
    }
    return findings;
}

std::vector<TFinding> ExpectationFindings(const TAudioFacts& facts, const TPolicy& policy) {
    std::vector<TFinding> findings;
    const TWaveFormat& f = facts.Format;
    // One place serves every format expectation, and it stays default when there is no fmt chunk.
    const TRulePlace format = ChunkPlace(facts, "fmt ");
    // Without a format chunk there is no rate or bits to compare: that, not a rate of 0 Hz, is
    // what fails the expectation.
    const auto is = [&](const std::string& found) {
        // Replaces the found clause when the format chunk is absent, e.g. "The file has no format
        // chunk; 48000 Hz is expected."
        return facts.HasFormat ? found : std::string("The file has no format chunk");
    };
    // Each expectation also fails without a format chunk, whatever the zeroed format fields hold.
    if (policy.SampleRate)
        findings.push_back({"expect.sample-rate",
                            facts.HasFormat && f.SampleRate == *policy.SampleRate,
                            is("The sample rate is " + std::to_string(f.SampleRate) + " Hz") +
                                "; " + std::to_string(*policy.SampleRate) + " Hz is expected.",
                            format});
    if (policy.BitsPerSample)
        findings.push_back({"expect.bits-per-sample",
                            facts.HasFormat && f.BitsPerSample == *policy.BitsPerSample,
                            is("The samples have " + std::to_string(f.BitsPerSample) + " bits") +
                                "; " + std::to_string(*policy.BitsPerSample) + " are expected.",
                            format});
    if (policy.Channels)
        findings.push_back({"expect.channels", facts.HasFormat && f.Channels == *policy.Channels,
                            is("The file has " + Counted(f.Channels, "channel")) + "; " +
                                std::to_string(*policy.Channels) + " are expected.",
                            format});
    if (policy.Encoding)
        findings.push_back(
            {"expect.encoding", facts.HasFormat && EncodingKey(f) == *policy.Encoding,
             is("The encoding is " + EncodingKey(f)) + "; " + *policy.Encoding + " is expected.",
             format});
    for (const std::string& id : policy.Chunks) {
        const TRulePlace where = ChunkPlace(facts, id);
        // The search uses the id as given, while the message trims trailing spaces: "MD5 " is
        // shown as "MD5".
        std::string shown = id;
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        findings.push_back({"expect.chunks", !where.Chunk.empty(),
                            where.Chunk.empty()
                                ? "There is no " + shown + " chunk; one is expected."
                                : "The " + shown + " chunk is there.",
                            where});
    }
    return findings;
}
