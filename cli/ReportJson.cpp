/*
 * Turns a TQualityReport into one JSON object: an md5 block, a refusal when nothing was measured,
 * per-channel levels, loudness or null, each rule with its place, and the overall verdict. A
 * missing value becomes an explicit null rather than a missing key, so a reader finds the same
 * keys in every report. The helpers write members straight into the shared TJsonWriter, in the
 * order the object is built.
 */
#include "cli/ReportJson.h"

#include "cli/JsonText.h"

namespace {

// An absent digest is written as null, so "computed" and "stored" are always present.
void Md5Member(TJsonWriter& json, const char* key, const std::optional<TMd5>& md5) {
    if (md5)
        json.String(key, Md5Text(*md5));
    else
        json.Null(key);
}

// An empty place becomes "where": null; otherwise only the parts it has are written, so a rule
// tied to a chunk alone gets just {"chunk": ...}.
void Place(TJsonWriter& json, const TRulePlace& where) {
    if (where.Empty()) {
        json.Null("where");
        return;
    }
    json.BeginObject("where");
    if (!where.Chunk.empty())
        json.String("chunk", where.Chunk);
    if (where.Offset)
        json.Unsigned("offset", *where.Offset);
    if (where.Frame)
        json.Unsigned("frame", *where.Frame);
    if (where.LastFrame)
        json.Unsigned("lastFrame", *where.LastFrame);
    // Channels are written counting from 1, so a stored index of 0 appears as "channel": 1.
    if (where.Channel)
        json.Number("channel", *where.Channel + 1);
    json.EndObject();
}

} // namespace

std::string QualityReportJson(const TQualityReport& report) {
    TJsonWriter json;
    json.BeginObject();
    json.BeginObject("md5");
    Md5Member(json, "computed", report.Md5.Computed);
    Md5Member(json, "stored", report.Md5.Stored);
    // "agree" is null unless both digests exist, since there is nothing to compare otherwise.
    if (report.Md5.Computed && report.Md5.Stored)
        json.Bool("agree", report.Md5.Agree());
    else
        json.Null("agree");
    json.Bool("cutShort", report.Md5.CutShort);
    json.EndObject();
    // A refusal appears only for an unmeasured file; a measured one has no "refusal" key.
    if (!report.Measured)
        json.String("refusal", report.Refusal);
    json.BeginArray("channels");
    for (std::size_t c = 0; c < report.Levels.Channels.size(); ++c) {
        const TChannelLevels& l = report.Levels.Channels[c];
        json.BeginObject();
        if (l.Name.empty())
            json.Null("name"); // the channel mask names no position for it
        else
            json.String("name", l.Name);
        json.Double("min", l.Min)
            .Double("max", l.Max)
            .Double("peakDbfs", l.PeakDbfs)
            .Double("rmsDbfs", l.RmsDbfs)
            .Double("dcOffset", l.DcOffset)
            .Double("crest", l.Crest)
            .Unsigned("clippedSamples", l.ClippedSamples)
            .Unsigned("clippedRuns", l.ClippedRuns)
            .Unsigned("silenceHeadFrames", l.SilenceHeadFrames)
            .Unsigned("silenceTailFrames", l.SilenceTailFrames);
        // Channels without BitsInUse get the NaN, infinity and over counts instead; an integer
        // channel never carries those keys.
        if (l.BitsInUse) {
            json.Number("bitsInUse", *l.BitsInUse);
        } else {
            json.Null("bitsInUse");
            json.Unsigned("nan", l.NaN).Unsigned("inf", l.Inf).Unsigned("overs", l.Overs);
        }
        json.EndObject();
    }
    json.EndArray();
    if (report.Loudness) {
        const TLoudness& l = *report.Loudness;
        json.BeginObject("loudness")
            .Double("integrated", l.Integrated)
            .Double("range", l.Range)
            .Double("momentaryMax", l.MomentaryMax)
            .Double("shortTermMax", l.ShortTermMax);
        json.BeginArray("truePeakDbtp");
        // One true peak per channel, in channel order, as unnamed array elements.
        for (double peak : l.TruePeakDbtp)
            json.Double({}, peak);
        json.EndArray().EndObject();
    } else {
        json.Null("loudness");
    }
    json.BeginArray("rules");
    // Rules keep the report's order, which the results database also keeps as the rules' ordinal.
    for (const TRuleResult& rule : report.Rules) {
        json.BeginObject()
            .String("id", rule.Id)
            .String("severity", SeverityName(rule.Severity))
            .String("verdict", VerdictName(rule.Verdict))
            .String("message", rule.Message);
        Place(json, rule.Where);
        json.EndObject();
    }
    json.EndArray();
    json.String("verdict", VerdictName(report.Verdict));
    json.EndObject();
    return json.Text();
}
