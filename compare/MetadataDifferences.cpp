/*
 * Flattens each file's container, format and metadata into (chunk, field, text value) triples and
 * compares the two lists by (chunk, field). MetadataDifferences indexes B's triples and walks A's
 * in order, reporting changed values and fields that only A has. It then reports B's unmatched
 * fields as only in B, so the output follows A's order, then B's.
 */
#include "compare/MetadataDifferences.h"

#include <charconv>
#include <map>
#include <string>
#include <utility>

namespace {

struct TField {
    std::string Chunk, Field, Value;
};

std::string Number(double value) {
    char text[32];
    // std::to_chars without a format writes the shortest text that reads back to the same double,
    // so equal values give equal strings.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::vector<TField> FieldsOf(const TComparedFile& file) {
    std::vector<TField> fields;
    const TAudioFacts& facts = file.File.Facts;
    const TWaveFormat& f = facts.Format;
    fields.push_back({"file", "container", facts.Container});
    // Numbers are kept as decimal text so that every field compares as a string.
    const std::pair<const char*, std::string> format[] = {
        {"encoding", EncodingName(f)},
        {"formatTag", std::to_string(f.FormatTag)},
        {"channels", std::to_string(f.Channels)},
        {"sampleRate", std::to_string(f.SampleRate)},
        {"byteRate", std::to_string(f.ByteRate)},
        {"blockAlign", std::to_string(f.BlockAlign)},
        {"bitsPerSample", std::to_string(f.BitsPerSample)},
        {"validBits", std::to_string(f.ValidBits)},
        {"channelMask", std::to_string(f.ChannelMask)}};
    for (const auto& [key, value] : format)
        fields.push_back({"fmt ", key, value});

    const TFileMetadata& meta = file.Metadata;
    if (const auto& b = meta.Bext) {
        for (const auto& [key, value] : b->TextFields())
            fields.push_back({"bext", key, value});
        const std::pair<const char*, std::optional<double>> loudness[] = {
            {"LoudnessValue", b->LoudnessValue},
            {"LoudnessRange", b->LoudnessRange},
            {"MaxTruePeakLevel", b->MaxTruePeakLevel},
            {"MaxMomentaryLoudness", b->MaxMomentaryLoudness},
            {"MaxShortTermLoudness", b->MaxShortTermLoudness}};
        // A loudness value that a file lacks adds no field, so it shows as present in one file
        // only.
        for (const auto& [key, value] : loudness)
            if (value)
                fields.push_back({"bext", key, Number(*value)});
    }
    // A text given twice keeps both, the second as "ID#2".
    std::map<std::string, int> seen;
    for (const TInfoField& info : meta.Info) {
        // Example: two INAM entries become INAM and INAM#2, each pairing with the entry of the
        // same rank in the other file.
        const int n = ++seen[info.Id];
        fields.push_back(
            {"LIST/INFO", n == 1 ? info.Id : info.Id + "#" + std::to_string(n), info.Text});
    }
    if (meta.Ixml)
        fields.push_back({"iXML", "text", *meta.Ixml});
    if (meta.Axml)
        fields.push_back({"axml", "text", *meta.Axml});
    for (const TMarker& m : meta.Markers) {
        std::string value = "frame " + std::to_string(m.Frame);
        if (m.Length)
            value += ", length " + std::to_string(*m.Length);
        if (!m.Label.empty())
            value += ", label \"" + m.Label + "\"";
        if (!m.Note.empty())
            value += ", note \"" + m.Note + "\"";
        // Markers are keyed by id. Frame, length, label and note are joined into one value, so a
        // change to any of them shows as one changed field.
        fields.push_back({"cue ", "marker " + std::to_string(m.Id), value});
    }
    if (meta.FactSamples)
        fields.push_back({"fact", "sampleLength", std::to_string(*meta.FactSamples)});
    return fields;
}

} // namespace

std::vector<TMetadataDifference> MetadataDifferences(const TComparedFile& a,
                                                     const TComparedFile& b) {
    const std::vector<TField> fieldsA = FieldsOf(a), fieldsB = FieldsOf(b);
    std::map<std::pair<std::string, std::string>, const TField*> inB;
    // emplace keeps the first of B's fields for a key.
    for (const TField& field : fieldsB)
        inB.emplace(std::pair(field.Chunk, field.Field), &field);
    std::vector<TMetadataDifference> out;
    for (const TField& field : fieldsA) {
        const auto found = inB.find(std::pair(field.Chunk, field.Field));
        if (found == inB.end()) {
            out.push_back({field.Chunk, field.Field, field.Value, std::nullopt});
            continue;
        }
        if (found->second->Value != field.Value)
            out.push_back({field.Chunk, field.Field, field.Value, found->second->Value});
        // Erasing marks B's field as paired, so the last loop skips it. A later A field with the
        // same key then counts as only in A.
        inB.erase(found);
    }
    for (const TField& field : fieldsB)
        if (inB.count(std::pair(field.Chunk, field.Field)))
            out.push_back({field.Chunk, field.Field, std::nullopt, field.Value});
    return out;
}
