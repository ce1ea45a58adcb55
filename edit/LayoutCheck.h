#pragma once
// The check of a written file against what was meant: read back with the conformant reader,
// it lists the layout's chunks at their offsets and sizes, and each chunk's body (the audio
// too) equals, byte for byte, the source's where it was copied and the edit's where it is new.

#include <cstdint>
#include <string>

#include "edit/ChunkLayout.h"
#include "wave/AudioFile.h"

// Reads `size` bytes at `offset` of a file, or of bytes in memory, into `out` (false when
// they are not there).
struct TBytesReader {
    int Fd = -1;
    const std::uint8_t* Memory = nullptr; // read instead of the file where given
    std::uint64_t MemorySize = 0;
    bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;
};

// Empty when the file `written` (a name the reader can open) holds `layout`, else the first
// difference in words. `source` reads the source file's bytes.
std::string CheckWrittenFile(const std::string& written, int writtenFd, const TChunkLayout& layout,
                             const TBytesReader& source);
// The same of a file already read: `file` and the reader of its bytes.
std::string CheckWrittenFile(const TAudioFile& file, const TBytesReader& written,
                             const TChunkLayout& layout, const TBytesReader& source);
