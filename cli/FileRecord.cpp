#include "cli/FileRecord.h"

#include <filesystem>
#include <string>

std::vector<TMetadataRow> MetadataRows(const TFileMetadata& meta) {
    std::vector<TMetadataRow> rows;
    for (const TInfoField& field : meta.Info)
        rows.push_back({"LIST", field.Id, field.Text});
    if (const auto& b = meta.Bext) {
        for (const auto& [key, value] : b->TextFields())
            rows.push_back({"bext", key, value});
    }
    if (meta.Ixml)
        rows.push_back({"iXML", "text", *meta.Ixml});
    if (meta.Axml)
        rows.push_back({"axml", "text", *meta.Axml});
    // A marker as its frame (from 0), its length where it is a region, and its label.
    for (const TMarker& m : meta.Markers)
        rows.push_back({"cue ", "marker " + std::to_string(m.Id),
                        std::to_string(m.Frame) +
                            (m.Length ? "+" + std::to_string(*m.Length) : std::string()) +
                            (m.Label.empty() ? std::string() : " " + m.Label)});
    return rows;
}

std::string DatabaseKey(const std::string& name) {
    if (name.empty() || name == "-")
        return name;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(name, error);
    if (error)
        return name;
    std::string key = path.lexically_normal().string();
    // A name ending in a slash is a folder's; the file it names has no trailing slash.
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}
