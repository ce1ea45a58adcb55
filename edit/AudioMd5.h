#pragma once
// The MD5 of a file's audio as the quality report computes it (the data chunk's bytes that are
// there, nothing of its header), and the digest an MD5 chunk keeps.

#include <array>
#include <cstdint>
#include <optional>

#include "wave/AudioFile.h"

using TMd5Bytes = std::array<std::uint8_t, 16>;

// The digest of `file`'s audio, read through `fd` (the same file); none without a data chunk.
std::optional<TMd5Bytes> AudioMd5(const TAudioFile& file, int fd);
// The digest the file's first MD5 chunk keeps; none when it has no whole one.
std::optional<TMd5Bytes> StoredMd5(const TAudioFile& file);
