/*
 * Parses the text of one --set or --remove into a TFieldEdit. The field's prefix picks the kind:
 * bext names are matched without regard to case against BextFieldNames and stored in its spelling,
 * INFO ids must be four printable characters, and iXML or axml bodies are taken whole from a file
 * named after "@". A removal with no dot is a chunk id, padded with spaces to four characters, and
 * the file's structural chunks are refused.
 */
#include "edit/FieldEdit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// 64 << 20 is 67,108,864 bytes, the 64 MiB named in the refusal.
constexpr std::size_t MostValueFileBytes = std::size_t(64) << 20;

bool PrintableId(const std::string& id) {
    // Bytes 0x20 to 0x7E pass, so a space counts and "id3 " is a valid id.
    return id.size() == 4 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The bext field `name` is spelled as the user wrote it, in any case.
std::optional<std::string> BextField(const std::string& name) {
    // Each name is compared letter by letter in lower case, so "description" yields "Description".
    for (const std::string& field : BextFieldNames())
        if (field.size() == name.size() &&
            std::equal(field.begin(), field.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return field;
    return std::nullopt;
}

bool ReadValueFile(const std::string& name, std::string& out, std::string& problem) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        problem = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    // The whole file is read before its size is checked, so a larger file is read in full and then
    // refused.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || out.size() > MostValueFileBytes) {
        problem = "cannot read " + name + (in.bad() ? "" : ": over 64 MiB");
        return false;
    }
    return true;
}

// The field named by `name`, without its value.
std::optional<TFieldEdit> FieldNamed(const std::string& name, std::string& problem) {
    TFieldEdit edit;
    // The prefixes themselves must match exactly: "BEXT.Description" and "info.IART" are unknown
    // fields, while the bext name after the dot may be in any case.
    if (name.rfind("bext.", 0) == 0) {
        const std::optional<std::string> field = BextField(name.substr(5));
        if (!field) {
            problem = "unknown bext field " + name.substr(5);
            return std::nullopt;
        }
        edit.Kind = fkBext;
        edit.Name = *field;
    } else if (name.rfind("INFO.", 0) == 0) {
        edit.Kind = fkInfo;
        edit.Name = name.substr(5);
        if (!PrintableId(edit.Name)) {
            problem = "an INFO id is four printable characters, not " + edit.Name;
            return std::nullopt;
        }
    } else if (name == "iXML" || name == "axml") {
        edit.Kind = fkXml;
        edit.Name = name;
    } else {
        problem = "unknown field " + name + " (bext.NAME, INFO.XXXX, iXML or axml)";
        return std::nullopt;
    }
    return edit;
}

} // namespace

const std::vector<std::string>& BextFieldNames() {
    // Built once on first use and returned by reference for the rest of the program's life.
    static const std::vector<std::string> Names = {"Description",
                                                   "Originator",
                                                   "OriginatorReference",
                                                   "OriginationDate",
                                                   "OriginationTime",
                                                   "TimeReference",
                                                   "UMID",
                                                   "LoudnessValue",
                                                   "LoudnessRange",
                                                   "MaxTruePeakLevel",
                                                   "MaxMomentaryLoudness",
                                                   "MaxShortTermLoudness",
                                                   "CodingHistory"};
    return Names;
}

std::string TFieldEdit::Label() const {
    switch (Kind) {
    case fkBext:
        return "bext." + Name;
    case fkInfo:
        return "INFO." + Name;
    case fkXml:
        return Name;
    case fkChunk:
        break;
    }
    return "chunk " + Name;
}

std::optional<TFieldEdit> ParseSetting(const std::string& text, std::string& problem) {
    // The text is split at the first '=', so the value may hold more of them:
    // "bext.Description=a=b" sets "a=b".
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        problem = "--set takes FIELD=VALUE, not " + text;
        return std::nullopt;
    }
    std::optional<TFieldEdit> edit = FieldNamed(text.substr(0, equals), problem);
    if (!edit)
        return std::nullopt;
    std::string value = text.substr(equals + 1);
    // A value beginning with '@' is always taken as a file name, so no value given inline can
    // begin with '@'.
    if (value.rfind('@', 0) == 0) {
        if (!ReadValueFile(value.substr(1), edit->Value, problem))
            return std::nullopt;
    } else if (edit->Kind == fkXml) {
        problem = edit->Name + " takes its text from a file: " + edit->Name + "=@FILE";
        return std::nullopt;
    } else {
        edit->Value = std::move(value);
    }
    return edit;
}

std::optional<TFieldEdit> ParseRemoval(const std::string& text, std::string& problem) {
    // A dot or an XML name makes the text a field; anything else, such as "LIST" or "id3", is a
    // whole chunk.
    if (text.find('.') != std::string::npos || text == "iXML" || text == "axml") {
        std::optional<TFieldEdit> edit = FieldNamed(text, problem);
        if (edit)
            edit->Remove = true;
        return edit;
    }
    TFieldEdit edit;
    edit.Kind = fkChunk;
    edit.Remove = true;
    // A short id is padded with spaces, so "id3" becomes "id3 ". An id of five or more characters
    // keeps its length and fails PrintableId.
    edit.Name = text == "INFO" ? "INFO"
                               : text + std::string(4 - std::min<std::size_t>(4, text.size()), ' ');
    if (edit.Name != "INFO" && !PrintableId(edit.Name)) {
        problem = "--remove takes a field or a chunk id of up to four characters, not " + text;
        return std::nullopt;
    }
    // The comparison runs after padding, so "fmt" is caught as "fmt ".
    if (edit.Name == "fmt " || edit.Name == "data" || edit.Name == "ds64" || edit.Name == "RIFF") {
        problem = "the " + text + " chunk is the file's structure and is not removed";
        return std::nullopt;
    }
    return edit;
}
