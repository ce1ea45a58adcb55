#pragma once
// The check of a written file against what was meant: read back with the conformant reader,
// it lists the layout's chunks at their offsets and sizes, and each chunk's body (the audio
// too) equals, byte for byte, the source's where it was copied and the edit's where it is new.

#include <cstdint>
#include <string>

#include "edit/ChunkLayout.h"

// Reads `size` bytes at `offset` of a file into `out` (false when the file cannot give them).
struct TBytesReader {
    int Fd = -1;
    bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;
};

// Empty when the file `written` (a name the reader can open) holds `layout`, else the first
// difference in words. `source` reads the source file's bytes.
std::string CheckWrittenFile(const std::string& written, int writtenFd, const TChunkLayout& layout,
                             const TBytesReader& source);
