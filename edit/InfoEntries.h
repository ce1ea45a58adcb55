#pragma once
// The texts of a LIST/INFO chunk as entries to change: an entry not changed is written back
// with the bytes it had.

#include <cstdint>
#include <string>
#include <vector>

struct TInfoEntry {
    std::string Id;                 // four characters
    std::vector<std::uint8_t> Data; // as stored, its closing zero included
};

// The entries of a LIST body that starts "INFO" (what is not a whole entry at its end is left
// out).
std::vector<TInfoEntry> ReadInfoEntries(const std::uint8_t* body, std::uint64_t size);
// The LIST body: "INFO", then each entry with its pad byte after odd data.
std::vector<std::uint8_t> InfoListBody(const std::vector<TInfoEntry>& entries);

// Sets the first entry of `id` to `text` (ended by a zero), or adds one at the end.
void SetInfoText(std::vector<TInfoEntry>& entries, const std::string& id, const std::string& text);
// Takes out every entry of `id`; whether there was one.
bool RemoveInfoText(std::vector<TInfoEntry>& entries, const std::string& id);
// The first entry of `id` for a list of changes: quoted text, or "(none)".
std::string InfoTextOf(const std::vector<TInfoEntry>& entries, const std::string& id);
