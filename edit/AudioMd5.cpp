/*
 * Computes an MD5 over the first data chunk's body bytes, read through a descriptor in blocks of
 * up to 1 MiB. It also fetches the 16-byte digest stored in an "MD5 " chunk among the file's
 * metadata chunks.
 */
#include "edit/AudioMd5.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "edit/EditError.h"
#include "edit/LayoutCheck.h"
#include "report/AudioDigest.h"

std::optional<TMd5Bytes> AudioMd5(const TAudioFile& file, int fd) {
    const TAudioFacts& facts = file.Facts;
    for (const TAudioChunk& chunk : facts.Chunks) {
        if (chunk.Id != "data")
            continue;
        // The body starts after the chunk's 8-byte header, its id and size.
        const std::uint64_t body = chunk.Offset + 8;
        // The size is clamped to the bytes the file holds: for example, a size of 1000 with the
        // body at 44 in a 600-byte file gives 556.
        const std::uint64_t size =
            std::min(chunk.Size, facts.FileSize > body ? facts.FileSize - body : 0);
        TAudioDigest digest;
        const TBytesReader reader{fd};
        // A zero size gives an empty buffer; the loop then never runs, and the result is the
        // digest of no bytes.
        std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(size, 1u << 20)));
        for (std::uint64_t done = 0; done < size;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(size - done, block.size()));
            // A failed read throws rather than returning a digest of part of the audio.
            if (!reader.Read(body + done, block.data(), n))
                throw TEditError("cannot read the audio");
            // Only the first data chunk is digested, because the loop returns after it.
            digest.Bytes(block.data(), n);
            done += n;
        }
        digest.End();
        return digest.Result();
    }
    return std::nullopt;
}

std::optional<TMd5Bytes> StoredMd5(const TAudioFile& file) {
    for (const TMetaChunk& chunk : MetadataChunks(file))
        if (chunk.Id == "MD5 " && chunk.BodySize >= 16) {
            TMd5Bytes md5;
            std::memcpy(md5.data(), chunk.Body, 16);
            return md5;
        }
    return std::nullopt;
}
