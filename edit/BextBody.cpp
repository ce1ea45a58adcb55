/*
 * Reads and writes the fields of a broadcast wave description body held as bytes, with numbers
 * kept little-endian. Text fields lie where BextTextField places them, coding history follows the
 * 602 fixed bytes, and the time reference, version, UMID and five loudness values sit at fixed
 * offsets. Writing a UMID or a loudness value raises the version field so the value is read back.
 * BextFieldText turns each field back into text for display.
 */
#include "edit/BextBody.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Byte offsets in the body: an 8-byte time reference, a 2-byte version, a 64-byte UMID, and five
// 2-byte loudness values from 412 to 421.
constexpr std::size_t TimeReferenceAt = 338, VersionAt = 346, UmidAt = 348, LoudnessAt = 412;
constexpr std::size_t UmidBytes = 64;
// Marker meaning a loudness value is absent. Because of it, 32767 is excluded from the values
// SetBextField accepts.
constexpr std::int16_t LoudnessNotGiven = 0x7FFF;

// The position in this array gives each field's slot: index i lies at LoudnessAt + 2 i.
const char* const LoudnessFields[] = {"LoudnessValue", "LoudnessRange", "MaxTruePeakLevel",
                                      "MaxMomentaryLoudness", "MaxShortTermLoudness"};

// Low byte first, high byte second.
void PutU16(TBody& body, std::size_t at, std::uint16_t value) {
    body[at] = std::uint8_t(value);
    body[at + 1] = std::uint8_t(value >> 8);
}

std::uint16_t U16(const TBody& body, std::size_t at) {
    return std::uint16_t(body[at] | body[at + 1] << 8);
}

int LoudnessIndex(const std::string& field) {
    for (int i = 0; i < 5; ++i)
        if (field == LoudnessFields[i])
            return i;
    return -1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A version 2 description states loudness; an older one's bytes there were reserved (zeros),
// which would read as 0.00 LUFS once the version says 2: they become "not given".
void MakeVersion2(TBody& body) {
    // A body already at version 2 or above keeps its loudness values as they are.
    if (U16(body, VersionAt) >= 2)
        return;
    PutU16(body, VersionAt, 2);
    for (std::size_t i = 0; i < 5; ++i)
        PutU16(body, LoudnessAt + 2 * i, std::uint16_t(LoudnessNotGiven));
}

} // namespace

TBody NewBextBody() {
    TBody body(BextFixedBytes, 0);
    MakeVersion2(body);
    return body;
}

TBextText BextTextField(const std::string& field) {
    if (field == "Description")
        return {0, 256};
    if (field == "Originator")
        return {256, 32};
    if (field == "OriginatorReference")
        return {288, 32};
    if (field == "OriginationDate")
        return {320, 10};
    if (field == "OriginationTime")
        return {330, 8};
    return {};
}

std::string CodingHistoryLines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A bare LF becomes CR LF; an LF already preceded by CR is left alone.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    // The result always ends in CR LF unless it is empty: for example, "a\nb" becomes
    // "a\r\nb\r\n".
    if (!lines.empty() && (lines.size() < 2 || lines.compare(lines.size() - 2, 2, "\r\n") != 0))
        lines += "\r\n";
    return lines;
}

std::string SetBextField(TBody& body, const std::string& field, const std::string& value) {
    // A short body is grown with zeros so every fixed offset below is in range.
    if (body.size() < BextFixedBytes)
        body.resize(BextFixedBytes, 0);
    const TBextText text = BextTextField(field);
    if (text.Size > 0) {
        // Zeroing first means a shorter value leaves no old bytes behind. A value that fills the
        // field exactly has no terminating zero.
        std::memset(body.data() + text.At, 0, text.Size);
        std::memcpy(body.data() + text.At, value.data(), std::min(value.size(), text.Size));
        return {};
    }
    if (field == "CodingHistory") {
        const std::string lines = CodingHistoryLines(value);
        // Cutting back to the fixed part drops any previous history before the new one is
        // appended.
        body.resize(BextFixedBytes);
        body.insert(body.end(), lines.begin(), lines.end());
        return {};
    }
    if (field == "TimeReference") {
        char* end = nullptr;
        errno = 0;
        const unsigned long long frames =
            value.empty() ? 0 : std::strtoull(value.c_str(), &end, 10);
        // A leading minus is refused because strtoull would accept and negate it. A nonzero errno
        // catches values beyond 64 bits, and *end catches trailing characters.
        if (!value.empty() && (value[0] == '-' || *end != '\0' || errno != 0))
            return "TimeReference is a count of frames since midnight, not \"" + value + "\"";
        for (int i = 0; i < 8; ++i)
            body[TimeReferenceAt + std::size_t(i)] = std::uint8_t(std::uint64_t(frames) >> (8 * i));
        return {};
    }
    if (field == "UMID") {
        std::string digits;
        for (char c : value)
            if (c != ' ' && c != ':' && c != '-')
                digits += c;
        // Spaces, colons and hyphens are dropped first, so "06:0A" gives two bytes. Fewer than 64
        // bytes are padded with zeros at the end.
        if (digits.size() % 2 != 0 || digits.size() > 2 * UmidBytes)
            return "a UMID is up to 64 bytes in hexadecimal, not \"" + value + "\"";
        TBody umid(UmidBytes, 0);
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
            if (high < 0 || low < 0)
                return "a UMID is up to 64 bytes in hexadecimal, not \"" + value + "\"";
            umid[i / 2] = std::uint8_t(high << 4 | low);
        }
        std::copy(umid.begin(), umid.end(), body.begin() + UmidAt);
        // The version is raised to 1 only; a higher version is kept.
        if (U16(body, VersionAt) < 1)
            PutU16(body, VersionAt, 1);
        return {};
    }
    const int loudness = LoudnessIndex(field);
    if (loudness >= 0) {
        std::int16_t stored = LoudnessNotGiven;
        if (!value.empty()) {
            char* end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            // For example, "-23.456" gives -2345.6, which rounds to -2346.
            const double hundredths = std::round(number * 100);
            // NaN fails both comparisons and is refused. The upper bound stops at 32766 so that no
            // value can equal the "not given" marker.
            if (*end != '\0' || !(hundredths >= -32768 && hundredths <= 32766))
                return field + " is a number from -327.68 to 327.66 in steps of 0.01, not \"" +
                       value + "\"";
            stored = std::int16_t(hundredths);
        }
        // This runs before the write, so the other four values become "not given" when the body
        // was below version 2.
        MakeVersion2(body);
        PutU16(body, LoudnessAt + 2 * std::size_t(loudness), std::uint16_t(stored));
        return {};
    }
    return "unknown bext field " + field;
}

std::string BextFieldText(const TBody& body, const std::string& field) {
    if (body.size() < BextFixedBytes)
        return "(none)";
    const TBextText text = BextTextField(field);
    if (text.Size > 0) {
        const char* start = reinterpret_cast<const char*>(body.data() + text.At);
        // strnlen stops at the field's end, because a full field has no terminating zero.
        return "\"" + std::string(start, strnlen(start, text.Size)) + "\"";
    }
    if (field == "CodingHistory") {
        std::string history(body.begin() + BextFixedBytes, body.end());
        // Trailing zero padding is removed, and CR and LF are shown as escapes.
        while (!history.empty() && history.back() == '\0')
            history.pop_back();
        std::string shown;
        for (char c : history)
            shown += c == '\r'   ? std::string("\\r")
                     : c == '\n' ? std::string("\\n")
                                 : std::string(1, c);
        return "\"" + shown + "\"";
    }
    if (field == "TimeReference") {
        std::uint64_t frames = 0;
        // The bytes are read from 7 down to 0, which assembles the little-endian number.
        for (int i = 7; i >= 0; --i)
            frames = frames << 8 | body[TimeReferenceAt + std::size_t(i)];
        return std::to_string(frames);
    }
    if (field == "UMID") {
        std::string hex;
        bool zero = true;
        for (std::size_t i = 0; i < UmidBytes; ++i) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", body[UmidAt + i]);
            hex += digits;
            zero = zero && body[UmidAt + i] == 0;
        }
        // An all-zero UMID reads as "(none)".
        return zero ? "(none)" : hex;
    }
    const int loudness = LoudnessIndex(field);
    if (loudness >= 0) {
        const auto stored = std::int16_t(U16(body, LoudnessAt + 2 * std::size_t(loudness)));
        // Below version 2 these bytes were reserved, so they are not read as values.
        if (U16(body, VersionAt) < 2 || stored == LoudnessNotGiven)
            return "(not given)";
        char number[16];
        // For example, a stored -2346 shows as "-23.46".
        std::snprintf(number, sizeof number, "%.2f", stored / 100.0);
        return number;
    }
    return {};
}
