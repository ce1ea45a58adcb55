/*
 * Looks up a file's waveform summary in a cache folder, and otherwise makes it and stores it
 * there. CachedPeaks records the file's state before opening it and builds a key from the file's
 * size, its modification time, its header bytes and the summary settings. Each entry file starts
 * with the full key and then holds the summary in the binary peaks format; its name is a hash of
 * the key. An entry is used, or a new one stored, only if the file's state is still the same as
 * before it was opened.
 */
#include "peaks/PeaksCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "peaks/PeaksBinary.h"
#include "wave/AudioFile.h"
#include "wave/FileState.h"

namespace {

// The first bytes of every entry, so a file of another kind is never taken for one.
constexpr char EntryMagic[8] = {'R', 'S', 'P', 'E', 'A', 'K', 'S', '1'};

// The low byte comes first, so the key bytes are the same on any machine; for example, 0x0102
// becomes 02 01 00 00 00 00 00 00.
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Two states that both lack the file are never the same. A file rewritten in place at the same
// size still differs by its modification time.
bool SameFile(const TFileState& a, const TFileState& b) {
    return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.ModifiedNs == b.ModifiedNs;
}

std::optional<TPeaksSummary> ReadEntry(const std::string& path,
                                       const std::vector<std::uint8_t>& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The whole key must match, not only its hash, so a hash clash or an entry made with other
    // settings is refused. ReadPeaksBinary then refuses the rest if values are missing or left
    // over.
    if (bytes.size() < key.size() || !std::equal(key.begin(), key.end(), bytes.begin()))
        return std::nullopt;
    return ReadPeaksBinary(bytes.data() + key.size(), bytes.size() - key.size());
}

// Writes the entry through a temporary file renamed over it, so a reader never meets half an
// entry. False when the folder cannot be written.
bool WriteEntry(const std::string& cacheDir, const std::string& path,
                const std::vector<std::uint8_t>& key, const TPeaksSummary& summary) {
    std::error_code error;
    std::filesystem::create_directories(cacheDir, error);
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills in the X's in place, so two writers of one entry get separate temporary files
    // in the same folder as the entry. If the folder could not be made, this call fails.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> buffer = key;
    bool written = true;
    // Loops over short writes until the buffer is out. After one failed write, later calls only
    // empty the buffer.
    const auto flush = [&] {
        for (std::size_t done = 0; written && done < buffer.size();) {
            const ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                written = false;
            else
                done += std::size_t(n);
        }
        buffer.clear();
    };
    WritePeaksBinary(summary, [&](const char* bytes, std::size_t size) {
        buffer.insert(buffer.end(), bytes, bytes + size);
        // Bytes are written out once the buffer reaches 1 MiB, so a large summary is never held
        // whole a second time.
        if (buffer.size() >= (std::size_t(1) << 20))
            flush();
    });
    flush();
    // A failing close counts as a failed write.
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> TPeaksCacheKey::Bytes() const {
    // The layout is 8 magic bytes, then six little-endian 64-bit numbers, then the header bytes. A
    // 44-byte header gives 8 + 48 + 44 = 100 bytes. A negative ModifiedNs keeps its bit pattern.
    std::vector<std::uint8_t> out(std::begin(EntryMagic), std::end(EntryMagic));
    PutU64(out, Size);
    PutU64(out, std::uint64_t(ModifiedNs));
    PutU64(out, SamplesPerPixel);
    PutU64(out, std::uint64_t(Bits));
    PutU64(out, SplitChannels ? 1 : 0);
    PutU64(out, Header.size());
    out.insert(out.end(), Header.begin(), Header.end());
    return out;
}

std::string TPeaksCacheKey::EntryName() const {
    // FNV-1a of 64 bits: the entry itself holds the whole key, so a clash only costs a read.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : Bytes()) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    char name[32];
    // 16 hex digits plus ".peaks" is 22 characters, within the 32-byte buffer.
    std::snprintf(name, sizeof name, "%016llx.peaks", static_cast<unsigned long long>(hash));
    return name;
}

TCachedPeaks CachedPeaks(const std::string& cacheDir, const std::string& name,
                         const TPeaksOptions& options) {
    // The file as found before it is opened and after it is read: an entry is read or kept
    // only for a file that stayed the same meanwhile.
    const TFileState before = FileStateOf(name);
    const TAudioFile file = OpenAudioFile(name, false);
    if (!file.Bytes || !file.Facts.Decodable || !before.Exists)
        return {MakePeaks(file, options), false, false}; // throws why

    TPeaksCacheKey key;
    key.Size = before.Size;
    key.ModifiedNs = before.ModifiedNs;
    const std::uint64_t headerSize =
        std::min({file.Facts.DataOffset, file.Bytes->Size(), HeaderKeyBytes});
    key.Header.resize(std::size_t(headerSize));
    file.Bytes->ReadAt(0, key.Header.data(), key.Header.size());
    // The key holds the resolved frames per pixel, so options that give the same spacing share one
    // entry.
    key.SamplesPerPixel = SamplesPerPixelFor(options, file.Facts.Format.SampleRate);
    key.Bits = options.Bits;
    key.SplitChannels = options.SplitChannels;
    const std::vector<std::uint8_t> keyBytes = key.Bytes();
    const std::string path = (std::filesystem::path(cacheDir) / key.EntryName()).string();

    // The state is checked again after the read, so an entry is never returned for a file that
    // changed meanwhile.
    if (auto kept = ReadEntry(path, keyBytes); kept && SameFile(before, FileStateOf(name)))
        return {std::move(*kept), true, false};

    // The summary is made at exactly the SamplesPerPixel the key records, with PixelsPerSecond
    // cleared.
    TPeaksOptions exact = options;
    exact.SamplesPerPixel = key.SamplesPerPixel;
    exact.PixelsPerSecond = 0;
    TCachedPeaks made{MakePeaks(file, exact), false, false};
    // If the file changed while it was summarised, the summary is still returned but nothing is
    // stored, and Kept stays false.
    if (SameFile(before, FileStateOf(name)))
        made.Kept = WriteEntry(cacheDir, path, keyBytes, made.Summary);
    return made;
}
