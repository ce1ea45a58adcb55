#pragma once
// One change asked of a file's metadata: a field set to a value, or a field or a chunk taken
// out. Fields are named as the user writes them: "bext.Description", "INFO.IART", "iXML".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum TFieldKind : std::uint8_t {
    fkBext,  // a field of the broadcast wave description
    fkInfo,  // a text of LIST/INFO under its four-character id
    fkXml,   // the whole body of an iXML or axml chunk
    fkChunk, // a whole chunk (removal only)
};

struct TFieldEdit {
    TFieldKind Kind = fkBext;
    std::string Name; // the bext field's name, the INFO id, the chunk's id
    bool Remove = false;
    std::string Value; // as given (for fkXml the file's bytes)

    // How the field is named to the user: "bext.Description", "INFO.IART", "iXML", "chunk LIST".
    std::string Label() const;
};

// The bext fields that can be set, in the order the chunk holds them.
const std::vector<std::string>& BextFieldNames();

// "FIELD=VALUE" (VALUE "@FILE" reads FILE; for iXML and axml it must) into an edit, or why
// not in `problem`.
std::optional<TFieldEdit> ParseSetting(const std::string& text, std::string& problem);
// "FIELD" or "CHUNK" (a chunk id of up to four characters, or INFO for LIST/INFO).
std::optional<TFieldEdit> ParseRemoval(const std::string& text, std::string& problem);
