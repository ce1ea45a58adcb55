/*
 * Pairs the chunks of two files by id and by rank among the chunks of that id. A pair whose size
 * or bytes differ is reported as changed, and a pair at another offset as moved. A's unpaired
 * chunks are reported as removed and B's as added. Keys builds the pairing keys; BodyOf bounds a
 * chunk's body by the bytes the file really holds.
 */
#include "compare/ChunkDifferences.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// The bytes of a chunk's body that the file has.
std::pair<const std::uint8_t*, std::uint64_t> BodyOf(const TAudioFile& file,
                                                     const TAudioChunk& chunk) {
    const std::uint64_t size = file.Bytes->Size();
    // The body starts 8 bytes past the chunk's offset. Start and length are both clamped to the
    // file, so a cut chunk gives a shorter or empty body. Example: a file of 100 bytes with a
    // chunk at offset 96 of size 20 gives a body at 100 of length 0.
    const std::uint64_t body = std::min(size, chunk.Offset + 8);
    return {file.Bytes->Data() + body, std::min(chunk.Size, size - body)};
}

// Each chunk with its place among the chunks of its id.
std::vector<std::pair<std::string, int>> Keys(const TAudioFacts& facts) {
    std::map<std::string, int> seen;
    std::vector<std::pair<std::string, int>> keys;
    for (const TAudioChunk& chunk : facts.Chunks)
        keys.emplace_back(chunk.Id, seen[chunk.Id]++);
    return keys;
}

} // namespace

const char* ChunkChangeName(TChunkChange change) {
    switch (change) {
    case ccAdded:
        return "added";
    case ccRemoved:
        return "removed";
    case ccChanged:
        return "changed";
    case ccMoved:
        return "moved";
    }
    return "changed";
}

std::vector<TChunkDifference> ChunkDifferences(const TAudioFile& a, const TAudioFile& b) {
    std::vector<TChunkDifference> out;
    const auto& chunksA = a.Facts.Chunks;
    const auto& chunksB = b.Facts.Chunks;
    const auto keysA = Keys(a.Facts), keysB = Keys(b.Facts);
    std::vector<bool> pairedB(chunksB.size(), false);
    for (std::size_t i = 0; i < chunksA.size(); ++i) {
        const TAudioChunk& ca = chunksA[i];
        const auto found = std::find(keysB.begin(), keysB.end(), keysA[i]);
        if (found == keysB.end()) {
            out.push_back({ca.Id, ccRemoved, ca.Offset, std::nullopt, ca.Size, std::nullopt});
            continue;
        }
        const std::size_t j = std::size_t(found - keysB.begin());
        pairedB[j] = true;
        const TAudioChunk& cb = chunksB[j];
        bool changed = ca.Size != cb.Size;
        if (!changed && ca.Id != "data") {
            const auto [bodyA, sizeA] = BodyOf(a, ca);
            const auto [bodyB, sizeB] = BodyOf(b, cb);
            changed = sizeA != sizeB || std::memcmp(bodyA, bodyB, std::size_t(sizeA)) != 0;
        }
        // Changed wins over moved when both hold.
        if (changed || ca.Offset != cb.Offset)
            out.push_back(
                {ca.Id, changed ? ccChanged : ccMoved, ca.Offset, cb.Offset, ca.Size, cb.Size});
    }
    for (std::size_t j = 0; j < chunksB.size(); ++j)
        if (!pairedB[j])
            out.push_back({chunksB[j].Id, ccAdded, std::nullopt, chunksB[j].Offset, std::nullopt,
                           chunksB[j].Size});
    return out;
}
