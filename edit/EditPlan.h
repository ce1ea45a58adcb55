#pragma once
// What an edit of one file writes, decided before anything is written: each field's old and
// new value, the chunks of the new file, and whether the change fits in the file as it stands
// (the room of a filler chunk before the audio, within one page, so that it is written at
// once) or the whole file is written anew.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edit/ChunkLayout.h"
#include "edit/FieldEdit.h"
#include "wave/AudioFile.h"

struct TEditOptions {
    bool Force = false;         // write values and files the rules refuse
    bool ToRiff = false;        // an RF64 file that fits becomes a plain RIFF file
    bool InPlaceAllowed = true; // false when the edit goes to another file
    std::optional<std::array<std::uint8_t, 16>> Md5; // an MD5 chunk to keep
    // The largest size a RIFF file's 32-bit fields hold: past it the file becomes RF64.
    std::uint64_t MostRiffBytes = 0xFFFFFFFFu;
};

struct TEditPlan {
    std::vector<std::string> Refusals; // why nothing is written; empty when it can be
    std::vector<std::string> Forced;   // what the rules refuse but --force writes anyway
    std::vector<std::string> Changes;  // field by field, for people
    bool Changed = false;              // the file differs from the source
    TChunkLayout Layout;
    bool InPlace = false;
    std::string Why; // why the file is written anew, or how much is written in place
    // In place: the new header region (the bytes before the audio) and the part of it that
    // differs from the source's.
    std::vector<std::uint8_t> Header;
    std::uint64_t FirstChanged = 0, EndChanged = 0;
};

// The bytes of one page: a change within one is written by a single write, which a kill
// cannot cut in two.
constexpr std::uint64_t PageBytes = 4096;

TEditPlan PlanEdit(const TAudioFile& source, const std::vector<TFieldEdit>& edits,
                   const TEditOptions& options);

// Fits `layout` to its sizes: RF64 (a ds64 chunk first) where a size passes `mostRiffBytes`.
// Returns why it cannot be written, else empty.
std::string FitContainer(TChunkLayout& layout, std::uint64_t mostRiffBytes);

// Whether a chunk id is one of the fillers writers leave for later edits.
bool IsFillerId(const std::string& id);
