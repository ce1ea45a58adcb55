/*
 * Serializes a TChunkLayout (a container id, a list of output chunks and a frame count) into
 * RIFF-style bytes through a TByteSink, either whole or cut after a given number of bytes. Each
 * chunk's body is a ds64 table built from the layout, a range copied from the source, bytes the
 * chunk holds, or zeros, and an odd body gets one pad byte. HeaderRegion stops after the data
 * chunk's header, while LayoutBytes writes everything. Both write into memory, taking copied
 * ranges from a source buffer whose bounds are checked.
 */
#include "edit/ChunkLayout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Marker written in a 32-bit size field when the real size is kept in the ds64 chunk.
constexpr std::uint32_t SizeInDs64 = 0xFFFFFFFFu;
constexpr std::uint64_t Ds64SizesBytes = 28; // RIFF size, data size, sample count, table length

// Four bytes, low byte first.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    PutU32(out, std::uint32_t(value));
    PutU32(out, std::uint32_t(value >> 32));
}

// Passes on the first `Left` bytes only.
class TCutSink : public TByteSink {
  public:
    TCutSink(TByteSink& to, std::uint64_t left) : To(to), Left(left) {}
    void Put(const std::uint8_t* bytes, std::size_t size) override {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size, Left));
        if (n > 0)
            To.Put(bytes, n);
        // Once Left reaches 0, later calls pass nothing on.
        Left -= n;
    }
    void CopySource(std::uint64_t offset, std::uint64_t size) override {
        const std::uint64_t n = std::min(size, Left);
        if (n > 0)
            To.CopySource(offset, n);
        Left -= n;
    }
    bool Done() const { return Left == 0; }

  private:
    TByteSink& To;
    std::uint64_t Left;
};

class TMemorySink : public TByteSink {
  public:
    TMemorySink(const std::uint8_t* source, std::uint64_t sourceSize)
        : Source(source), SourceSize(sourceSize) {}
    void Put(const std::uint8_t* bytes, std::size_t size) override {
        Out.insert(Out.end(), bytes, bytes + size);
    }
    void CopySource(std::uint64_t offset, std::uint64_t size) override {
        // The check is written as a subtraction so that offset + size cannot overflow.
        if (offset > SourceSize || size > SourceSize - offset)
            throw std::logic_error("a copied chunk lies outside the source");
        Out.insert(Out.end(), Source + offset, Source + offset + size);
    }
    std::vector<std::uint8_t> Out;

  private:
    const std::uint8_t* Source;
    std::uint64_t SourceSize;
};

} // namespace

std::uint64_t TChunkLayout::FileSize() const {
    // 12 bytes come before the chunks: the container id, its size field and "WAVE".
    std::uint64_t size = 12;
    for (const TOutChunk& chunk : Chunks)
        size += chunk.Written();
    return size;
}

std::vector<std::uint64_t> TChunkLayout::Offsets() const {
    std::vector<std::uint64_t> offsets;
    // Each offset is where that chunk's 8-byte header starts.
    std::uint64_t at = 12;
    for (const TOutChunk& chunk : Chunks) {
        offsets.push_back(at);
        at += chunk.Written();
    }
    return offsets;
}

std::size_t TChunkLayout::DataIndex() const {
    for (std::size_t i = 0; i < Chunks.size(); ++i)
        if (Chunks[i].IsData)
            return i;
    // Chunks.size() means there is no data chunk; callers compare against it.
    return Chunks.size();
}

std::vector<std::uint8_t> ChunkHeaderBytes(const std::string& id, std::uint32_t size) {
    std::vector<std::uint8_t> bytes(id.begin(), id.end());
    // Shorter ids are padded with spaces ("MD5" becomes "MD5 "), and longer ones are cut to 4
    // bytes.
    bytes.resize(4, ' ');
    PutU32(bytes, size);
    return bytes;
}

std::uint32_t SizeField(const TChunkLayout& layout, const TOutChunk& chunk) {
    // In RF64 the data chunk's size always goes to ds64, even when it is small; other chunks use
    // the marker only when their size exceeds 32 bits.
    if (layout.IsRf64() && (chunk.IsData || chunk.Size > SizeInDs64))
        return SizeInDs64;
    return std::uint32_t(chunk.Size);
}

std::uint32_t RiffSizeField(const TChunkLayout& layout) {
    // The size excludes the container id and the size field itself: for example, FileSize 1000
    // gives 992.
    return layout.IsRf64() ? SizeInDs64 : std::uint32_t(layout.FileSize() - 8);
}

std::vector<std::uint8_t> Ds64Body(const TChunkLayout& layout, std::uint64_t bodySize) {
    std::vector<std::uint8_t> body;
    const std::size_t data = layout.DataIndex();
    PutU64(body, layout.FileSize() - 8);
    // The data size is 0 when the layout has no data chunk.
    PutU64(body, data < layout.Chunks.size() ? layout.Chunks[data].Size : 0);
    PutU64(body, layout.Frames);
    PutU32(body, 0); // no table: only the data chunk may pass 4 GiB
    // The body is at least 28 bytes; a larger chunk.Size is padded with zeros so the body fills
    // the size its header states.
    body.resize(std::size_t(std::max(bodySize, Ds64SizesBytes)), 0);
    return body;
}

void WriteLayout(const TChunkLayout& layout, TByteSink& to, std::uint64_t upTo) {
    TCutSink sink(to, upTo);
    std::vector<std::uint8_t> header(layout.Container.begin(), layout.Container.end());
    PutU32(header, RiffSizeField(layout));
    header.insert(header.end(), {'W', 'A', 'V', 'E'});
    sink.Put(header.data(), header.size());
    // Source of the zero bytes used for filler bodies and pad bytes.
    static const std::uint8_t Zeros[4096] = {};
    for (const TOutChunk& chunk : layout.Chunks) {
        // Once the cut is reached, the remaining chunks are not written.
        if (sink.Done())
            return;
        const std::vector<std::uint8_t> head = ChunkHeaderBytes(chunk.Id, SizeField(layout, chunk));
        sink.Put(head.data(), head.size());
        if (chunk.IsDs64) {
            const std::vector<std::uint8_t> body = Ds64Body(layout, chunk.Size);
            sink.Put(body.data(), body.size());
        } else if (chunk.Source == csCopied) {
            sink.CopySource(chunk.SourceBody, chunk.Size);
        } else if (chunk.Source == csNew) {
            sink.Put(chunk.Body.data(), chunk.Body.size());
        } else {
            // Filler bodies are written in pieces of up to 4096 bytes, stopping early once the cut
            // is reached.
            for (std::uint64_t left = chunk.Size; left > 0 && !sink.Done();) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof Zeros));
                sink.Put(Zeros, n);
                left -= n;
            }
        }
        // Every chunk starts at an even byte, so an odd body gets one zero byte.
        if (chunk.Size % 2 == 1)
            sink.Put(Zeros, 1);
    }
}

std::vector<std::uint8_t> HeaderRegion(const TChunkLayout& layout, const std::uint8_t* source,
                                       std::uint64_t sourceSize) {
    const std::size_t data = layout.DataIndex();
    std::uint64_t upTo = layout.FileSize();
    if (data < layout.Chunks.size())
        upTo = layout.Offsets()[data] + 8;
    TMemorySink sink(source, sourceSize);
    WriteLayout(layout, sink, upTo);
    return std::move(sink.Out);
}

std::vector<std::uint8_t> LayoutBytes(const TChunkLayout& layout, const std::uint8_t* source,
                                      std::uint64_t sourceSize) {
    TMemorySink sink(source, sourceSize);
    WriteLayout(layout, sink);
    return std::move(sink.Out);
}
