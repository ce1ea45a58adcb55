/*
 * Reads a written file back and compares it with the layout it was meant to hold. The size,
 * container and chunk list that the conformant reader finds are compared first, then each chunk's
 * body against the bytes expected for it. TBytesReader supplies the bytes, either from memory or
 * with pread on a descriptor. The name overload opens the file and reads through its mapping where
 * there is one. The other overload does the comparison and returns the first difference found, or
 * an empty string.
 */
#include "edit/LayoutCheck.h"

#include <cstring>
#include <vector>

#include <unistd.h>

#include "wave/AudioFile.h"

bool TBytesReader::Read(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
    if (Memory != nullptr) {
        // Written so that `offset + size` is never summed, since that sum could wrap for offsets
        // near 2^64.
        if (offset > MemorySize || size > MemorySize - offset)
            return false;
        std::memcpy(out, Memory + offset, size);
        return true;
    }
    // pread may return fewer bytes than asked, so the loop carries on from where it stopped. A
    // return of 0 at the end of the file, or -1, gives false.
    while (size > 0) {
        const ssize_t n = pread(Fd, out, size, off_t(offset));
        if (n <= 0)
            return false;
        out += n;
        offset += std::uint64_t(n);
        size -= std::size_t(n);
    }
    return true;
}

namespace {

// 8 MiB is the most each side's buffer holds, so a large chunk is compared in steps rather than
// read whole.
constexpr std::size_t BlockBytes = std::size_t(8) << 20;

// Whether `size` bytes at `at` of one reader equal those at `from` of the other.
bool SameBytes(const TBytesReader& a, std::uint64_t at, const TBytesReader& b, std::uint64_t from,
               std::uint64_t size) {
    // Both mapped: compared where they lie, with no copy of either.
    if (a.Memory != nullptr && b.Memory != nullptr)
        return at <= a.MemorySize && size <= a.MemorySize - at && from <= b.MemorySize &&
               size <= b.MemorySize - from &&
               std::memcmp(a.Memory + at, b.Memory + from, std::size_t(size)) == 0;
    // The buffers take the smaller of the size and a block, so a short comparison allocates only
    // what it needs.
    std::vector<std::uint8_t> left(std::size_t(std::min<std::uint64_t>(size, BlockBytes)));
    std::vector<std::uint8_t> right(left.size());
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size - done, BlockBytes));
        if (!a.Read(at + done, left.data(), n) || !b.Read(from + done, right.data(), n) ||
            std::memcmp(left.data(), right.data(), n) != 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

std::string CheckWrittenFile(const std::string& written, int writtenFd, const TChunkLayout& layout,
                             const TBytesReader& source) {
    const TAudioFile file = OpenAudioFile(written, false);
    TBytesReader out{writtenFd};
    // Where the file is mapped, reads come from the mapping; the descriptor is used only
    // otherwise.
    if (file.Bytes && file.Bytes->IsMapped()) {
        out.Memory = file.Bytes->Data();
        out.MemorySize = file.Bytes->Size();
    }
    return CheckWrittenFile(file, out, layout, source);
}

std::string CheckWrittenFile(const TAudioFile& file, const TBytesReader& out,
                             const TChunkLayout& layout, const TBytesReader& source) {
    const TAudioFacts& facts = file.Facts;
    if (!file.Bytes || facts.FileSize != layout.FileSize())
        return "the new file is not the size meant";
    if (facts.Container != layout.Container || facts.Chunks.size() != layout.Chunks.size())
        return "the new file does not read back with the chunks meant";
    // Offsets come from the layout, so a chunk that reads back at another place fails even when
    // its bytes match.
    const std::vector<std::uint64_t> offsets = layout.Offsets();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const TOutChunk& chunk = layout.Chunks[i];
        const TAudioChunk& read = facts.Chunks[i];
        const std::string name = "the " + chunk.Id + " chunk";
        if (read.Id != chunk.Id || read.Offset != offsets[i] || read.Size != chunk.Size)
            return name + " does not read back where and as large as meant";
        const std::uint64_t body = offsets[i] + 8;
        // The ds64 body is rebuilt from the layout for this chunk's size and compared whole.
        if (chunk.IsDs64) {
            const std::vector<std::uint8_t> expected = Ds64Body(layout, chunk.Size);
            std::vector<std::uint8_t> got(expected.size());
            if (!out.Read(body, got.data(), got.size()) || got != expected)
                return name + " does not hold the sizes meant";
        } else if (chunk.Source == csCopied) {
            // A copied chunk is compared with the source body it came from, over its whole size.
            if (!SameBytes(out, body, source, chunk.SourceBody, chunk.Size))
                return name + " does not read back equal to the source's";
        } else if (chunk.Source == csNew) {
            std::vector<std::uint8_t> got(chunk.Body.size());
            if (!out.Read(body, got.data(), got.size()) || got != chunk.Body)
                return name + " does not read back as written";
        }
    }
    // A DataIndex equal to the chunk count means there is no data chunk, and then no audio offset
    // is checked.
    if (layout.DataIndex() < layout.Chunks.size() &&
        facts.DataOffset != offsets[layout.DataIndex()] + 8)
        return "the audio does not read back where it was written";
    return {};
}
