/*
 * Plans the rebuild of a damaged WAV file from the facts its reader found. TRepairer keeps the
 * chunks before the audio and decides how many audio bytes there are, trimming them to whole
 * frames. It then keeps the whole chunks after the audio, collecting both the new layout and a
 * sentence per change in Result. FitContainer is applied last and may turn a RIFF layout into
 * RF64. The size changes are told against that final layout, and the changes are sorted with
 * duplicates dropped. Plan moves Result out, so a TRepairer plans once.
 */
#include "edit/RepairPlan.h"

#include <algorithm>

#include "edit/EditPlan.h"
#include "wave/ByteOrder.h"

namespace {

std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

class TRepairer {
  public:
    // Without bytes, Bytes is null and Size is 0; Plan refuses before anything reads them.
    explicit TRepairer(const TAudioFile& file)
        : Facts(file.Facts), Bytes(file.Bytes ? file.Bytes->Data() : nullptr),
          Size(file.Bytes ? file.Bytes->Size() : 0) {}

    TRepairPlan Plan(std::uint64_t mostRiffBytes);

  private:
    std::size_t DataIndex() const;
    // What an RF64 file's ds64 chunk says of the data (all ones without one).
    std::uint64_t StoredDataSize() const;
    std::uint64_t AudioBytes(const TAudioChunk& data, bool& toEnd);
    void KeepChunk(const TAudioChunk& chunk);

    const TAudioFacts& Facts;
    const std::uint8_t* Bytes;
    std::uint64_t Size;
    TRepairPlan Result;
};

// The data chunk is the one whose body starts where the reader put the audio; a "data" chunk
// elsewhere is not it.
std::size_t TRepairer::DataIndex() const {
    for (std::size_t i = 0; i < Facts.Chunks.size(); ++i)
        if (Facts.Chunks[i].Id == "data" && Facts.Chunks[i].Offset + 8 == Facts.DataOffset)
            return i;
    return Facts.Chunks.size();
}

std::uint64_t TRepairer::StoredDataSize() const {
    // The data size is read from bytes 8 to 15 of the ds64 body, low half first. Fewer than 28
    // bytes is taken as no ds64, and the all-ones result then differs from any real size it is
    // compared with.
    if (Facts.Chunks.empty() || Facts.Chunks[0].Id != "ds64" || Facts.Chunks[0].Size < 28)
        return ~std::uint64_t(0);
    const std::uint8_t* sizes = Bytes + Facts.Chunks[0].Offset + 8;
    return std::uint64_t(ReadU32(sizes + 8, false)) | std::uint64_t(ReadU32(sizes + 12, false))
                                                          << 32;
}

// The bytes of audio there are: to the file's end where the data chunk's size is a
// placeholder, runs past the end, or wrapped past 4 GiB; else as it says.
std::uint64_t TRepairer::AudioBytes(const TAudioChunk& data, bool& toEnd) {
    const std::uint64_t body = data.Offset + 8;
    // The bytes from the data body to the file's end.
    const std::uint64_t present = Size - body;
    // For RIFF the 32-bit field as written is what is told and compared; for RF64 both data.Size
    // and the ds64 value must match.
    const std::uint32_t field = ReadU32(Bytes + data.Offset + 4, false);
    const bool rf64 = Facts.Container != "RIFF";
    // A writer that never came back: the size left at 0 while the RIFF size is wrong too.
    const bool zeroLeft = field == 0 && present > 0 && Facts.RiffSize != Size - 8;
    // A RIFF file past 4 GiB: its 32-bit sizes counted past it and started again from 0, so
    // none says where the audio ends but the file's end.
    const bool wrapped = !rf64 && Size - 8 > 0xFFFFFFFFu;
    // A declared size of 1,000 with 600 bytes present sets toEnd, and 600 is used. An equal size
    // sets it too, but then no change is told.
    toEnd = zeroLeft || wrapped || data.Size >= present;
    if (toEnd && (rf64 ? data.Size != present || StoredDataSize() != present : field != present))
        Result.Changes.push_back("data size " + Number(rf64 ? data.Size : field) +
                                 (wrapped               ? " (wrapped past 4 GiB)"
                                  : data.Size > present ? " (past the file's end)"
                                                        : "") +
                                 ": the audio is taken to the end of the file, " + Number(present) +
                                 " bytes");
    return toEnd ? present : data.Size;
}

void TRepairer::KeepChunk(const TAudioChunk& chunk) {
    TOutChunk out;
    out.Id = chunk.Id;
    out.SourceBody = chunk.Offset + 8;
    out.Size = chunk.Size;
    // A chunk of odd size whose pad byte is missing is told as a change.
    if (chunk.Size % 2 == 1 && !chunk.Padded)
        Result.Changes.push_back("the " + chunk.Id + " chunk's pad byte is added");
    Result.Layout.Chunks.push_back(out);
}

TRepairPlan TRepairer::Plan(std::uint64_t mostRiffBytes) {
    // Big-endian RIFX files are refused here as well as files the reader could not take as a wave
    // with format and data.
    if (!Bytes || !Facts.IsWave || !Facts.HasFormat || !Facts.HasData ||
        Facts.Container == "RIFX") {
        Result.Refusal =
            "nothing here that a repair can rebuild: " +
            (Facts.Refusal.empty() ? std::string("a big-endian (RIFX) file") : Facts.Refusal);
        return std::move(Result);
    }
    const std::uint64_t frame = Facts.Format.BlockAlign;
    if (frame == 0) {
        Result.Refusal = "the format gives no size of a frame, so whole frames cannot be told";
        return std::move(Result);
    }
    const std::size_t data = DataIndex();
    const TAudioChunk& dataChunk = Facts.Chunks[data];
    bool toEnd = false;
    const std::uint64_t audio = AudioBytes(dataChunk, toEnd);
    // With 1,003 audio bytes and a frame of 4, 1,000 are kept and 3 are told as left out.
    const std::uint64_t kept = audio - audio % frame;
    if (kept != audio)
        Result.Changes.push_back(Number(audio - kept) +
                                 " bytes of a last frame that is not whole are left out");
    Result.AudioBytesKept = kept;
    Result.FramesKept = kept / frame;

    const bool rf64 = Facts.Container != "RIFF";
    Result.Layout.Container = rf64 ? Facts.Container : "RIFF";
    // For a plain format the frames come from the kept bytes; otherwise the reader's frame count
    // is kept.
    Result.Layout.Frames = Facts.Format.IsPlain() ? kept / frame : Facts.Frames;
    // An RF64 layout gets a new 28-byte ds64 first, its values made from the layout. The source's
    // ds64 at index 0 is skipped below so that it is not copied as well.
    if (rf64) {
        TOutChunk ds64;
        ds64.Id = "ds64";
        ds64.Source = csFiller;
        ds64.IsDs64 = true;
        ds64.Size = 28;
        Result.Layout.Chunks.push_back(ds64);
    }
    for (std::size_t i = 0; i < data; ++i)
        if (!(rf64 && i == 0 && Facts.Chunks[i].Id == "ds64"))
            KeepChunk(Facts.Chunks[i]);
    TOutChunk audioChunk;
    audioChunk.Id = "data";
    audioChunk.IsData = true;
    audioChunk.SourceBody = Facts.DataOffset;
    audioChunk.Size = kept;
    Result.Layout.Chunks.push_back(audioChunk);
    // Where the audio ends in the source, with the pad for odd audio not taken to the end:
    // DataOffset 44 and 1,001 bytes give 1,046.
    std::uint64_t end = Facts.DataOffset + audio + (toEnd ? 0 : audio % 2);
    // With the audio taken to the file's end, no chunk after it is kept.
    if (!toEnd) {
        for (std::size_t i = data + 1; i < Facts.Chunks.size(); ++i) {
            const TAudioChunk& chunk = Facts.Chunks[i];
            // The first chunk that runs past the file ends the walk. It and any later chunks are
            // left out, and `end` becomes Size so no trailing bytes are told.
            if (chunk.Offset + 8 + chunk.Size > Size) {
                Result.Changes.push_back("the " + chunk.Id + " chunk at " + Number(chunk.Offset) +
                                         " was never finished (it declares " + Number(chunk.Size) +
                                         " bytes, " + Number(Size - chunk.Offset - 8) +
                                         " are there): left out");
                end = Size;
                break;
            }
            KeepChunk(chunk);
            end = chunk.Offset + 8 + chunk.Size + (chunk.Padded ? 1 : 0);
        }
    }
    // With Size 2,000 and end 1,990, 10 bytes are told as left out.
    if (end < Size)
        Result.Changes.push_back(Number(Size - end) +
                                 " bytes after the last whole chunk are left out");
    const bool wasRf64 = Result.Layout.IsRf64();
    // Applied before the sizes are told, so they are compared in the container the file will have.
    FitContainer(Result.Layout, mostRiffBytes);
    if (!wasRf64 && Result.Layout.IsRf64())
        Result.Changes.push_back("the file passes 4 GiB: it becomes RF64, with its sizes in ds64");
    // The RIFF size counts everything after the 8-byte RIFF header.
    const std::uint64_t riff = Result.Layout.FileSize() - 8;
    if (!Result.Layout.IsRf64() && Facts.RiffSize != riff)
        Result.Changes.push_back("RIFF size " + Number(Facts.RiffSize) + " -> " + Number(riff));
    if (!Result.Layout.IsRf64() && ReadU32(Bytes + dataChunk.Offset + 4, false) != kept)
        Result.Changes.push_back("data size " +
                                 Number(ReadU32(Bytes + dataChunk.Offset + 4, false)) + " -> " +
                                 Number(kept));
    // A file that was RF64 has its sizes in ds64, so those are compared with the new RIFF size and
    // the kept audio.
    if (wasRf64 && (Facts.RiffSize != riff || StoredDataSize() != kept))
        Result.Changes.push_back("ds64 sizes: RIFF " + Number(riff) + ", data " + Number(kept));
    // The same size said twice ("taken to the end" and the RIFF size) reads as one repair.
    std::sort(Result.Changes.begin(), Result.Changes.end());
    Result.Changes.erase(std::unique(Result.Changes.begin(), Result.Changes.end()),
                         Result.Changes.end());
    return std::move(Result);
}

} // namespace

TRepairPlan PlanRepair(const TAudioFile& file, std::uint64_t mostRiffBytes) {
    return TRepairer(file).Plan(mostRiffBytes);
}
