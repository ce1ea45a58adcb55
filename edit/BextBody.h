#pragma once
// The broadcast wave description's body, field by field: where each field lies, how a value
// the user gives is written into it, and how it reads back for a list of changes.

#include <cstdint>
#include <string>
#include <vector>

using TBody = std::vector<std::uint8_t>;

// The fields before the coding history.
constexpr std::size_t BextFixedBytes = 602;

// A new description: version 2, no loudness values given, everything else empty.
TBody NewBextBody();

// The place and size of a text field ("Description" ...), 0 size for a field that is not text.
struct TBextText {
    std::size_t At = 0, Size = 0;
};
TBextText BextTextField(const std::string& field);

// Writes `value` into `field` of `body` (an empty value clears it). Returns why the value
// cannot be written at all (not a number, not hexadecimal, out of range), else empty. Text
// longer than its field is cut to it: the caller refuses that unless told to force it.
std::string SetBextField(TBody& body, const std::string& field, const std::string& value);

// The field as it reads: text, a number, hexadecimal digits, "(not given)".
std::string BextFieldText(const TBody& body, const std::string& field);

// Coding history as the user writes it, with each line ended by CR LF as the chunk keeps it.
std::string CodingHistoryLines(const std::string& text);
