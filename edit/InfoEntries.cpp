/*
 * Reads a LIST/INFO body into id-and-data entries, changes them by id, and writes them back as a
 * body. Data is copied exactly as stored, closing zero included, and only the pad byte after odd
 * data is dropped on reading and put back on writing. An entry left unchanged therefore comes back
 * with its bytes as they were.
 */
#include "edit/InfoEntries.h"

#include <algorithm>
#include <cstring>

std::vector<TInfoEntry> ReadInfoEntries(const std::uint8_t* body, std::uint64_t size) {
    std::vector<TInfoEntry> entries;
    std::uint64_t at = 4; // after "INFO"
    // The loop stops when fewer than 8 header bytes remain; `size >= at` is needed because a pad
    // byte after the last entry can put `at` one past the end.
    while (size >= at && size - at >= 8) {
        TInfoEntry entry;
        entry.Id.assign(reinterpret_cast<const char*>(body + at), 4);
        const std::uint64_t length =
            std::uint64_t(body[at + 4]) | std::uint64_t(body[at + 5]) << 8 |
            std::uint64_t(body[at + 6]) << 16 | std::uint64_t(body[at + 7]) << 24;
        // A length past the body's end is cut to what is there: with 20 bytes after the header and
        // a length of 100, 20 are taken.
        const std::uint64_t taken = std::min(length, size - at - 8);
        entry.Data.assign(body + at + 8, body + at + 8 + taken);
        entries.push_back(std::move(entry));
        // Odd data is followed by a pad byte: 5 bytes of data move `at` by 14.
        at += 8 + taken + (taken % 2);
    }
    return entries;
}

std::vector<std::uint8_t> InfoListBody(const std::vector<TInfoEntry>& entries) {
    std::vector<std::uint8_t> body = {'I', 'N', 'F', 'O'};
    for (const TInfoEntry& entry : entries) {
        body.insert(body.end(), entry.Id.begin(), entry.Id.end());
        const auto length = std::uint32_t(entry.Data.size());
        for (int shift = 0; shift < 32; shift += 8)
            body.push_back(std::uint8_t(length >> shift));
        body.insert(body.end(), entry.Data.begin(), entry.Data.end());
        if (length % 2 == 1)
            body.push_back(0);
    }
    return body;
}

void SetInfoText(std::vector<TInfoEntry>& entries, const std::string& id, const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // The closing zero counts in the size: "abc" is stored as 4 bytes, so it needs no pad.
    data.push_back(0);
    for (TInfoEntry& entry : entries)
        if (entry.Id == id) {
            entry.Data = std::move(data);
            return;
        }
    entries.push_back({id, std::move(data)});
}

bool RemoveInfoText(std::vector<TInfoEntry>& entries, const std::string& id) {
    const std::size_t before = entries.size();
    std::erase_if(entries, [&](const TInfoEntry& entry) { return entry.Id == id; });
    return entries.size() != before;
}

std::string InfoTextOf(const std::vector<TInfoEntry>& entries, const std::string& id) {
    for (const TInfoEntry& entry : entries)
        if (entry.Id == id) {
            const char* text = reinterpret_cast<const char*>(entry.Data.data());
            // strnlen stops at the first zero, or at the end of Data where it holds none.
            return "\"" + std::string(text, strnlen(text, entry.Data.size())) + "\"";
        }
    return "(none)";
}
