/*
 * Writes a TCompareResult as one JSON object on one line, using TJsonWriter's chained calls. An
 * unreadable pair gets only the two paths, sameAudio false, the error and the path at fault.
 * Otherwise the object carries the rates, channel counts, offset, per-channel figures, gain,
 * channel order, regions, chunks, metadata and notes, in that order. Optional values are written
 * as null rather than left out, so a readable result always has the same keys.
 */
#include "cli/CompareJson.h"

#include "cli/JsonText.h"
#include "compare/ChunkDifferences.h"

namespace {

// Names how the offset was obtained; osNone, and any value outside the enum, fall through to
// "none".
const char* OffsetSourceName(TOffsetSource source) {
    switch (source) {
    case osGiven:
        return "given";
    case osSearched:
        return "searched";
    case osNone:
        break;
    }
    return "none";
}

// Writes key as null when value is empty. Otherwise it writes a string for std::string and an
// unsigned number for any other T. The if constexpr keeps the string branch from being compiled
// for numeric T.
template <typename T>
void Maybe(TJsonWriter& json, std::string_view key, const std::optional<T>& value) {
    if (!value)
        json.Null(key);
    else if constexpr (std::is_same_v<T, std::string>)
        json.String(key, *value);
    else
        json.Unsigned(key, *value);
}

} // namespace

std::string CompareJson(const TCompareResult& r) {
    TJsonWriter json;
    json.BeginObject().String("a", r.PathA).String("b", r.PathB);
    if (!r.Unreadable.empty()) {
        json.Bool("sameAudio", false)
            .String("error", r.Unreadable)
            .String("unreadable", r.UnreadablePath)
            .EndObject();
        return json.Text();
    }
    json.Bool("sameAudio", r.SameAudio)
        .Bool("valuesCompared", r.ValuesCompared)
        .Unsigned("sampleRateA", r.RateA)
        .Unsigned("sampleRateB", r.RateB)
        .Number("channelsA", r.ChannelsA)
        .Number("channelsB", r.ChannelsB)
        .Unsigned("framesA", r.FramesA)
        .Unsigned("framesB", r.FramesB)
        .Number("offsetFrames", r.OffsetFrames)
        .Double("offsetSeconds", r.OffsetSeconds())
        .String("offsetFrom", OffsetSourceName(r.OffsetSource))
        .Unsigned("overlapFrames", r.OverlapFrames)
        .Unsigned("framesOnlyInA", r.FramesOnlyInA)
        .Unsigned("framesOnlyInB", r.FramesOnlyInB);
    // One object per channel, in the order the result lists them.
    json.BeginArray("channels");
    for (const TChannelDifference& c : r.Channels) {
        json.BeginObject()
            .Number("channel", c.Channel + 1) // from 1, as the report numbers them
            .Unsigned("differingSamples", c.DifferingSamples);
        Maybe(json, "firstDifferingFrame", c.FirstDifferingFrame);
        Maybe(json, "lastDifferingFrame", c.LastDifferingFrame);
        // Silence in dB is minus infinity, written as null.
        json.Double("maxDifferenceDbfs", c.MaxDifferenceDbfs())
            .Double("differenceRmsDbfs", c.DifferenceRmsDbfs())
            .Double("nullDepthDb", c.NullDepthDb())
            .Unsigned("nonFiniteDifferences", c.NonFiniteDifferences)
            .EndObject();
    }
    json.EndArray();
    // gainDb is written as null when no gain relation between A and B was found, so the key is
    // still present.
    if (r.GainDb)
        json.Double("gainDb", *r.GainDb);
    else
        json.Null("gainDb");
    json.Bool("polarityInverted", r.PolarityInverted).Bool("channelsSwapped", r.ChannelsSwapped);
    json.BeginArray("channelOrder");
    // Each entry of the channel order is numbered from 1, like the channels above.
    for (int channel : r.ChannelOrder)
        json.Number({}, channel + 1);
    json.EndArray();
    // regionCount can exceed the number of listed regions, because the array holds only the
    // regions the result kept.
    json.Unsigned("regionCount", r.RegionCount).BeginArray("regions");
    for (const TDifferRegion& region : r.Regions)
        json.BeginObject().Unsigned("start", region.Start).Unsigned("end", region.End).EndObject();
    json.EndArray().BeginArray("chunks");
    for (const TChunkDifference& c : r.Chunks) {
        json.BeginObject().String("id", c.Id).String("change", ChunkChangeName(c.Change));
        Maybe(json, "offsetA", c.OffsetA);
        Maybe(json, "offsetB", c.OffsetB);
        Maybe(json, "sizeA", c.SizeA);
        Maybe(json, "sizeB", c.SizeB);
        json.EndObject();
    }
    json.EndArray().BeginArray("metadata");
    for (const TMetadataDifference& m : r.Metadata) {
        json.BeginObject().String("chunk", m.Chunk).String("field", m.Field);
        Maybe(json, "a", m.A);
        Maybe(json, "b", m.B);
        json.EndObject();
    }
    json.EndArray().BeginArray("notes");
    for (const std::string& note : r.Notes)
        json.String({}, note);
    json.EndArray().EndObject();
    return json.Text();
}

// Uses the same a, b and sameAudio keys as a full comparison, so readers can treat a missing pair
// like any other line.
std::string MissingPairJson(const std::string& pathA, const std::string& pathB,
                            const std::string& missing) {
    TJsonWriter json;
    json.BeginObject()
        .String("a", pathA)
        .String("b", pathB)
        .Bool("sameAudio", false)
        .String("missing", missing)
        .EndObject();
    return json.Text();
}
