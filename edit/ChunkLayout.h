#pragma once
// What a written file holds, chunk by chunk in file order: each chunk either copied from the
// source file (its body's place there) or given new bytes. The container's header, the size
// fields, the pad bytes and the ds64 chunk of an RF64 file follow from this list, so the list
// alone says what a writer produces and what a check reads back.

#include <cstdint>
#include <string>
#include <vector>

enum TChunkSource : std::uint8_t {
    csCopied, // the source's body, byte for byte
    csNew,    // bytes made by the edit
    csFiller, // room kept for later edits: zeros
};

struct TOutChunk {
    std::string Id; // four bytes
    TChunkSource Source = csCopied;
    std::uint64_t SourceBody = 0;   // where its body starts in the source (csCopied)
    std::uint64_t Size = 0;         // its body's size
    std::vector<std::uint8_t> Body; // csNew
    bool IsData = false;
    // Whether the chunk holds a ds64 table of sizes (written from the layout itself).
    bool IsDs64 = false;

    // The chunk as written: header, body and the pad byte after an odd body.
    std::uint64_t Written() const { return 8 + Size + (Size % 2); }
};

struct TChunkLayout {
    // "RIFF", or "RF64"/"BW64" when sizes over 32 bits are kept in a ds64 chunk (the first).
    std::string Container = "RIFF";
    std::vector<TOutChunk> Chunks;
    std::uint64_t Frames = 0; // for the ds64 chunk's sample count

    bool IsRf64() const { return Container != "RIFF"; }
    std::uint64_t FileSize() const;
    // Where each chunk's header starts in the written file.
    std::vector<std::uint64_t> Offsets() const;
    // The index of the data chunk; Chunks.size() when there is none.
    std::size_t DataIndex() const;
};

// Where a writer puts the bytes of a layout: bytes made here, and ranges of the source.
class TByteSink {
  public:
    virtual ~TByteSink() = default;
    virtual void Put(const std::uint8_t* bytes, std::size_t size) = 0;
    virtual void CopySource(std::uint64_t offset, std::uint64_t size) = 0;
};

// Writes `layout` to `sink` from the start of the file: all of it, or its first `upTo` bytes.
void WriteLayout(const TChunkLayout& layout, TByteSink& sink, std::uint64_t upTo = UINT64_MAX);

// The bytes of `layout` from the start of the file up to where the data chunk's body starts
// (the whole file when it has no data): the header region. `source` holds the source's bytes
// (at least up to every copied chunk before the data).
std::vector<std::uint8_t> HeaderRegion(const TChunkLayout& layout, const std::uint8_t* source,
                                       std::uint64_t sourceSize);

// The whole file `layout` makes from the source's bytes, in memory.
std::vector<std::uint8_t> LayoutBytes(const TChunkLayout& layout, const std::uint8_t* source,
                                      std::uint64_t sourceSize);

// The header of a chunk, the container's own header, and the ds64 body, as written.
std::vector<std::uint8_t> ChunkHeaderBytes(const std::string& id, std::uint32_t size);
std::vector<std::uint8_t> Ds64Body(const TChunkLayout& layout, std::uint64_t bodySize);

// The 32-bit size field a chunk gets in `layout` (0xFFFFFFFF where ds64 holds it).
std::uint32_t SizeField(const TChunkLayout& layout, const TOutChunk& chunk);
// The container's size field.
std::uint32_t RiffSizeField(const TChunkLayout& layout);
