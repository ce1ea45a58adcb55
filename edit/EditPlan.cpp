/*
 * Turns a list of field edits into an edit plan: refusals, the lines that say what changes, and
 * either a header region to write in place or a whole layout to write anew. TPlanner reads the
 * source's chunks into work chunks first. It then applies each edit to copies of their bodies, and
 * a body is copied from the source only when it is first touched. Removed chunks stay in the list,
 * marked. Plan then tests for any change and tries PlanInPlace, which may find the header
 * unchanged and clear Changed. Failing that, it falls back to PlanRewrite, whose layout
 * FitContainer may turn into RF64.
 */
#include "edit/EditPlan.h"

#include <algorithm>
#include <cstring>

#include "edit/BextBody.h"
#include "edit/EditRules.h"
#include "edit/InfoEntries.h"

namespace {

// The body size of a ds64 chunk with an empty table: three 64-bit sizes and a 32-bit entry count.
constexpr std::uint64_t Ds64Bytes = 28;

// A chunk of the source with what the edit does to it.
struct TWorkChunk {
    std::string Id;
    bool FromSource = true;
    std::uint64_t Body = 0, Size = 0; // its body's place in the source
    bool AfterData = false, IsData = false, IsDs64 = false;
    // False when the file ends before the declared body does; Size then holds only the bytes
    // present.
    bool Whole = true; // all the bytes its header declares are there
    bool Removed = false;
    // Empty while the body is still just the source's bytes. It is set once a body is read, edited
    // or made.
    std::optional<TBody> NewBody;
};

class TPlanner {
  public:
    TPlanner(const TAudioFile& source, const TEditOptions& options)
        : Source(source), Facts(source.Facts), Bytes(source.Bytes->Data()),
          Size(source.Bytes->Size()), Options(options) {}

    TEditPlan Plan(const std::vector<TFieldEdit>& edits);

  private:
    void ReadChunks();
    TWorkChunk* Find(const std::string& id, const char* form = nullptr);
    // `said`: whether the list of changes names the new chunk (where no field line does).
    TWorkChunk& FindOrAdd(const std::string& id, TBody body, bool said = true);
    TBody& BodyOf(TWorkChunk& chunk);
    void Apply(const TFieldEdit& edit);
    void ApplyBext(const TFieldEdit& edit);
    void ApplyInfo(const TFieldEdit& edit);
    void ApplyXml(const TFieldEdit& edit);
    void ApplyRemoval(const TFieldEdit& edit);
    void ApplyMd5(const std::array<std::uint8_t, 16>& md5);
    bool AnyChange() const;
    TOutChunk OutOf(const TWorkChunk& chunk) const;
    void PlanRewrite();
    bool PlanInPlace(std::string& whyNot);
    std::string Container() const;
    std::uint64_t Frames() const;

    const TAudioFile& Source;
    const TAudioFacts& Facts;
    const std::uint8_t* Bytes;
    std::uint64_t Size;
    const TEditOptions& Options;
    // Source chunks in file order, then chunks added by edits at the end. PlanRewrite and
    // PlanInPlace decide where the added ones are placed.
    std::vector<TWorkChunk> Chunks;
    TEditPlan Result;
    bool Rf64Source = false;
    std::uint64_t Ds64Size = 0; // the source's ds64 body, kept in place
};

void TPlanner::ReadChunks() {
    Rf64Source = Facts.Container == "RF64" || Facts.Container == "BW64";
    bool afterData = false;
    for (const TAudioChunk& chunk : Facts.Chunks) {
        TWorkChunk work;
        work.Id = chunk.Id;
        work.Body = chunk.Offset + 8;
        // A body cut short by the end of the file keeps only the bytes present. A chunk at offset
        // 100 that declares 1000 bytes in a 600-byte file gets body 108 and size 492, and Whole is
        // false. A body that starts past the end gets size 0.
        work.Size = std::min(chunk.Size, work.Body <= Size ? Size - work.Body : 0);
        work.Whole = work.Size == chunk.Size;
        work.AfterData = afterData;
        // Only the first data chunk is the data, and only if its body is where the facts put the
        // audio. Every chunk after it is AfterData.
        work.IsData = !afterData && chunk.Id == "data" && work.Body == Facts.DataOffset;
        // A ds64 counts only when it sits right after the 12-byte container header of an RF64 or
        // BW64 source.
        work.IsDs64 = Rf64Source && chunk.Offset == 12 && chunk.Id == "ds64";
        if (work.IsDs64)
            Ds64Size = work.Size;
        afterData = afterData || work.IsData;
        Chunks.push_back(std::move(work));
    }
}

// With a form, each candidate's body is fetched through BodyOf, which copies it from the source.
// An unchanged copy still compares equal in AnyChange and OutOf, so looking at a body is not a
// change.
TWorkChunk* TPlanner::Find(const std::string& id, const char* form) {
    for (TWorkChunk& chunk : Chunks) {
        if (chunk.Removed || chunk.Id != id)
            continue;
        if (form != nullptr) {
            const TBody& body = BodyOf(chunk);
            if (body.size() < 4 || std::memcmp(body.data(), form, 4) != 0)
                continue;
        }
        return &chunk;
    }
    return nullptr;
}

// An existing chunk with that id is returned as it is and `body` is dropped; a new one goes at the
// end of Chunks.
TWorkChunk& TPlanner::FindOrAdd(const std::string& id, TBody body, bool said) {
    if (TWorkChunk* chunk = Find(id))
        return *chunk;
    TWorkChunk added;
    added.Id = id;
    added.FromSource = false;
    added.NewBody = std::move(body);
    if (said)
        Result.Changes.push_back(id + ": a new chunk");
    Chunks.push_back(std::move(added));
    return Chunks.back();
}

TBody& TPlanner::BodyOf(TWorkChunk& chunk) {
    if (!chunk.NewBody)
        chunk.NewBody = TBody(Bytes + chunk.Body, Bytes + chunk.Body + chunk.Size);
    return *chunk.NewBody;
}

void TPlanner::ApplyBext(const TFieldEdit& edit) {
    TBody& body = BodyOf(FindOrAdd("bext", NewBextBody()));
    // A short or newly made bext body is padded with zeros to its fixed part before any field is
    // set.
    if (body.size() < BextFixedBytes)
        body.resize(BextFixedBytes, 0);
    const std::string before = BextFieldText(body, edit.Name);
    const std::string problem = SetBextField(body, edit.Name, edit.Remove ? "" : edit.Value);
    // A value SetBextField rejects becomes a refusal and gets no change line.
    if (!problem.empty()) {
        Result.Refusals.push_back(edit.Label() + ": " + problem);
        return;
    }
    Result.Changes.push_back(edit.Label() + ": " + before + " -> " +
                             BextFieldText(body, edit.Name));
}

void TPlanner::ApplyInfo(const TFieldEdit& edit) {
    TWorkChunk* list = Find("LIST", "INFO");
    // Removing a field when there is no LIST/INFO chunk adds nothing. Setting one makes an empty
    // chunk first.
    if (list == nullptr && edit.Remove) {
        Result.Changes.push_back(edit.Label() + ": (none), nothing to remove");
        return;
    }
    if (list == nullptr)
        list = &FindOrAdd("LIST", InfoListBody({}));
    TBody& body = BodyOf(*list);
    std::vector<TInfoEntry> entries = ReadInfoEntries(body.data(), body.size());
    const std::string before = InfoTextOf(entries, edit.Name);
    if (edit.Remove)
        RemoveInfoText(entries, edit.Name);
    else
        SetInfoText(entries, edit.Name, edit.Value);
    Result.Changes.push_back(edit.Label() + ": " + before + " -> " +
                             InfoTextOf(entries, edit.Name));
    // When the last text goes, the whole chunk is marked removed rather than written empty.
    if (entries.empty()) {
        list->Removed = true;
        Result.Changes.push_back("LIST/INFO: no text left, the chunk is removed");
    } else {
        body = InfoListBody(entries);
    }
}

void TPlanner::ApplyXml(const TFieldEdit& edit) {
    if (edit.Remove) {
        // Removing an XML field removes every chunk with that id, as a chunk removal would.
        TFieldEdit chunk = edit;
        chunk.Kind = fkChunk;
        ApplyRemoval(chunk);
        return;
    }
    TWorkChunk* existing = Find(edit.Name);
    const std::string before =
        existing ? std::to_string(existing->NewBody ? existing->NewBody->size() : existing->Size) +
                       " bytes"
                 : "(none)";
    // The value's bytes replace the whole body. `before` was taken first, from the edited body if
    // there is one, else from the source size.
    TBody& body = BodyOf(FindOrAdd(edit.Name, {}));
    body.assign(edit.Value.begin(), edit.Value.end());
    Result.Changes.push_back(edit.Label() + ": " + before + " -> " + std::to_string(body.size()) +
                             " bytes");
}

void TPlanner::ApplyRemoval(const TFieldEdit& edit) {
    const bool info = edit.Name == "INFO";
    int removed = 0;
    // Each pass finds the next match still kept, since Find skips chunks already marked removed.
    while (TWorkChunk* chunk = info ? Find("LIST", "INFO") : Find(edit.Name)) {
        // The data and ds64 chunks are never removed, and meeting one ends the loop. That chunk,
        // and any later chunk with the same id, stays. If nothing was removed before it, the edit
        // is reported as nothing to remove.
        if (chunk->IsData || chunk->IsDs64)
            break;
        chunk->Removed = true;
        ++removed;
        Result.Changes.push_back(
            (info ? std::string("LIST/INFO") : "chunk " + edit.Name) + ": removed (" +
            std::to_string(chunk->NewBody ? chunk->NewBody->size() : chunk->Size) + " bytes)");
    }
    if (removed == 0)
        Result.Changes.push_back((info ? std::string("LIST/INFO") : "chunk " + edit.Name) +
                                 ": (none), nothing to remove");
}

void TPlanner::ApplyMd5(const std::array<std::uint8_t, 16>& md5) {
    // said is false because Md5ToStore has already reported the digest. An existing MD5 chunk is
    // overwritten.
    TBody& body = BodyOf(FindOrAdd("MD5 ", TBody(16, 0), false));
    body.assign(md5.begin(), md5.end());
}

void TPlanner::Apply(const TFieldEdit& edit) {
    std::vector<std::string> broken = ValueRefusals(edit);
    // Value problems become forced lines under --force and refusals otherwise. The edit is applied
    // either way, so later problems are reported too.
    std::vector<std::string>& into = Options.Force ? Result.Forced : Result.Refusals;
    into.insert(into.end(), broken.begin(), broken.end());
    switch (edit.Kind) {
    case fkBext:
        ApplyBext(edit);
        break;
    case fkInfo:
        ApplyInfo(edit);
        break;
    case fkXml:
        ApplyXml(edit);
        break;
    case fkChunk:
        ApplyRemoval(edit);
        break;
    }
}

bool TPlanner::AnyChange() const {
    if (Rf64Source && Options.ToRiff)
        return true;
    for (const TWorkChunk& chunk : Chunks) {
        // A source chunk marked removed, or an added chunk still kept, is a change.
        if (chunk.FromSource ? chunk.Removed : !chunk.Removed)
            return true;
        if (!chunk.FromSource)
            continue;
        // A body that was only read compares equal to the source, so it is not a change.
        if (chunk.NewBody &&
            (chunk.NewBody->size() != chunk.Size ||
             !std::equal(chunk.NewBody->begin(), chunk.NewBody->end(), Bytes + chunk.Body)))
            return true;
    }
    return false;
}

std::string TPlanner::Container() const {
    return Rf64Source && !Options.ToRiff ? Facts.Container : "RIFF";
}

std::uint64_t TPlanner::Frames() const {
    if (Facts.Decodable)
        return Facts.Frames;
    // Without decodable audio, frames are whole blocks of data: 1000 data bytes with BlockAlign 4
    // give 250, and a BlockAlign of 0 gives 0.
    return Facts.Format.BlockAlign > 0 ? Facts.DataSize / Facts.Format.BlockAlign : 0;
}

TOutChunk TPlanner::OutOf(const TWorkChunk& chunk) const {
    TOutChunk out;
    out.Id = chunk.Id;
    out.IsData = chunk.IsData;
    // A body copied but left byte for byte as it was is still copied from the source. Only bodies
    // that differ, and new chunks, are written from memory.
    if (chunk.NewBody && chunk.FromSource && chunk.NewBody->size() == chunk.Size &&
        std::equal(chunk.NewBody->begin(), chunk.NewBody->end(), Bytes + chunk.Body)) {
        out.SourceBody = chunk.Body; // looked at, left as it was
        out.Size = chunk.Size;
    } else if (chunk.NewBody) {
        out.Source = csNew;
        out.Body = *chunk.NewBody;
        out.Size = out.Body.size();
    } else {
        out.SourceBody = chunk.Body;
        out.Size = chunk.Size;
    }
    return out;
}

void TPlanner::PlanRewrite() {
    TChunkLayout& layout = Result.Layout;
    layout = {};
    layout.Container = Container();
    layout.Frames = Frames();
    // For an RF64 source the front chunk is a ds64 of at least Ds64Bytes. Going to RIFF, it is
    // instead a JUNK of exactly the old ds64's size.
    if (Rf64Source) {
        TOutChunk front;
        front.Id = Options.ToRiff ? "JUNK" : "ds64";
        front.Source = csFiller;
        front.IsDs64 = !Options.ToRiff;
        front.Size = std::max(Ds64Size, Options.ToRiff ? Ds64Size : Ds64Bytes);
        layout.Chunks.push_back(front);
    }
    std::vector<TOutChunk> added;
    for (const TWorkChunk& chunk : Chunks)
        if (!chunk.FromSource && !chunk.Removed)
            added.push_back(OutOf(chunk));
    // The source's ds64 is skipped because the front chunk stands for it. Added chunks go just
    // before the data chunk, in the order they were added.
    for (const TWorkChunk& chunk : Chunks) {
        if (chunk.Removed || chunk.IsDs64 || !chunk.FromSource)
            continue;
        if (chunk.IsData)
            layout.Chunks.insert(layout.Chunks.end(), added.begin(), added.end());
        layout.Chunks.push_back(OutOf(chunk));
    }
    // FitContainer may turn a RIFF layout into RF64. A file that still needs RF64 after ToRiff is
    // refused.
    const std::string unfit = FitContainer(layout, Options.MostRiffBytes);
    if (!unfit.empty())
        Result.Refusals.push_back(unfit);
    else if (Options.ToRiff && Rf64Source && layout.IsRf64())
        Result.Refusals.push_back("the file is over 4 GiB and stays " + Facts.Container +
                                  ": it cannot be a RIFF file");
}

// In place works only when the new header region ends exactly where the data's body starts now and
// the changed bytes lie within one page. Each failure sets whyNot.
bool TPlanner::PlanInPlace(std::string& whyNot) {
    // Chunks after the audio cannot change in place, since only the header region before the data
    // is written.
    for (const TWorkChunk& chunk : Chunks)
        if (chunk.AfterData && (chunk.Removed || OutOf(chunk).Source == csNew)) {
            whyNot = "the " + chunk.Id + " chunk after the audio changes";
            return false;
        }
    // Written in place, the bytes after the header stay as they are: their chunks must be
    // where and as large as their headers say.
    for (const TWorkChunk& chunk : Chunks)
        if (!chunk.Whole) {
            whyNot = "the " + chunk.Id + " chunk is cut short";
            return false;
        }
    // Taking a filler out would shrink the file, which an in-place write cannot do. Other removals
    // free room that the JUNK below takes up.
    for (const TWorkChunk& chunk : Chunks)
        if (chunk.Removed && IsFillerId(chunk.Id)) {
            whyNot = "the " + chunk.Id + " chunk taken out makes the file smaller";
            return false;
        }
    TChunkLayout layout;
    layout.Container = Container();
    layout.Frames = Frames();
    if (Rf64Source) {
        TOutChunk front;
        front.Id = Options.ToRiff ? "JUNK" : "ds64";
        front.Source = csFiller;
        front.IsDs64 = !Options.ToRiff;
        front.Size = Ds64Size;
        layout.Chunks.push_back(front);
    }
    std::vector<TOutChunk> before, added, after;
    std::optional<std::size_t> fillerAt;
    // Source fillers are dropped from the list and only the place of the first one is kept. A
    // single JUNK below then takes up all the room that is left.
    for (const TWorkChunk& chunk : Chunks) {
        if (chunk.Removed || chunk.IsDs64)
            continue;
        if (!chunk.FromSource)
            added.push_back(OutOf(chunk));
        else if (chunk.IsData || chunk.AfterData)
            after.push_back(OutOf(chunk));
        else if (IsFillerId(chunk.Id))
            fillerAt = fillerAt.value_or(before.size());
        else
            before.push_back(OutOf(chunk));
    }
    // New chunks and what room is left go where the first filler was, so that the chunks
    // before it keep their places and the bytes that change stay together.
    const std::size_t at = fillerAt.value_or(before.size());
    // The 12-byte container header and the data chunk's 8-byte header; every chunk written before
    // the data is added below.
    std::uint64_t needed = 12 + 8;
    for (const TOutChunk& chunk : layout.Chunks)
        needed += chunk.Written();
    for (const auto* part : {&before, &added})
        for (const TOutChunk& chunk : *part)
            needed += chunk.Written();
    // The room left must be zero, or an even count of at least 8, the smallest a JUNK with its
    // header can fill. With the data at 4096 and 3000 bytes needed, a 1088-byte JUNK fills the
    // 1096 left. A gap of 3 or 6 bytes cannot be filled.
    if (needed > Facts.DataOffset || (Facts.DataOffset - needed) % 2 == 1 ||
        (Facts.DataOffset - needed > 0 && Facts.DataOffset - needed < 8)) {
        whyNot = "there is no room for the change before the audio";
        return false;
    }
    if (Facts.DataOffset > needed) {
        TOutChunk filler;
        filler.Id = "JUNK";
        filler.Source = csFiller;
        filler.Size = Facts.DataOffset - needed - 8;
        added.push_back(filler);
    }
    before.insert(before.begin() + std::ptrdiff_t(at), added.begin(), added.end());
    layout.Chunks.insert(layout.Chunks.end(), before.begin(), before.end());
    layout.Chunks.insert(layout.Chunks.end(), after.begin(), after.end());
    // The data's body keeps its offset and the chunks from there on are copied at their sizes, so
    // the file must come out as long as the source. A RIFF result must also keep its size within
    // MostRiffBytes.
    if (layout.FileSize() != Size || (!layout.IsRf64() && Size - 8 > Options.MostRiffBytes)) {
        whyNot = "the chunks after the audio are not where their sizes say";
        return false;
    }
    std::vector<std::uint8_t> header = HeaderRegion(layout, Bytes, Size);
    const std::uint8_t* old = Bytes;
    std::uint64_t first = 0, end = header.size();
    // first and end narrow to the smallest range of header bytes that differ from the source.
    while (first < end && header[first] == old[first])
        ++first;
    while (end > first && header[end - 1] == old[end - 1])
        --end;
    // With the same bytes there is nothing to write, and Plan returns with Changed false rather
    // than rewriting.
    if (first == end) {
        Result.Changed = false;
        return false;
    }
    // first and end - 1 must fall in the same PageBytes-sized page, counted from the start of the
    // file.
    if (first / PageBytes != (end - 1) / PageBytes) {
        whyNot = "the change spans " + std::to_string(end - first) +
                 " bytes over more than one page of the header";
        return false;
    }
    Result.Layout = std::move(layout);
    Result.Header = std::move(header);
    Result.FirstChanged = first;
    Result.EndChanged = end;
    Result.InPlace = true;
    Result.Why = "in place: " + std::to_string(end - first) + " bytes of the header written";
    return true;
}

TEditPlan TPlanner::Plan(const std::vector<TFieldEdit>& edits) {
    const std::vector<std::string> broken = StructureRefusals(Source);
    for (const std::string& reason : broken)
        (Options.Force ? Result.Forced : Result.Refusals)
            .push_back(reason + (Options.Force ? "" : " Repair it first (--repair --output OUT)."));
    // RIFX files and files that are not WAV, have no data or were not loaded are refused. A
    // structure refusal already given stands alone.
    if (!Source.Bytes || !Facts.IsWave || !Facts.HasData || Facts.Container == "RIFX") {
        if (Result.Refusals.empty())
            Result.Refusals.push_back(
                "the file cannot be edited: " +
                (Facts.Refusal.empty() ? std::string("it is not a WAV file") : Facts.Refusal));
        return std::move(Result);
    }
    ReadChunks();
    for (const TFieldEdit& edit : edits)
        Apply(edit);
    if (Options.Md5)
        ApplyMd5(*Options.Md5);
    if (Rf64Source && Options.ToRiff)
        Result.Changes.push_back(Facts.Container + " -> RIFF (the ds64 chunk becomes JUNK)");
    // Writing to another file always counts as a change, so a copy is made even when no edit
    // changes anything.
    Result.Changed = AnyChange() || !Options.InPlaceAllowed;
    if (!Result.Changed || !Result.Refusals.empty())
        return std::move(Result);
    std::string whyNot = "the edit goes to another file";
    // whyNot keeps its default when in place is not allowed; otherwise PlanInPlace supplies the
    // reason.
    if (Options.InPlaceAllowed && PlanInPlace(whyNot))
        return std::move(Result);
    // PlanInPlace cleared Changed because the header bytes come out the same.
    if (!Result.Changed)
        return std::move(Result);
    PlanRewrite();
    Result.Why = "rewritten: " + whyNot;
    if (Result.Layout.IsRf64() && !Rf64Source)
        Result.Changes.push_back("RIFF -> RF64: the file passes 4 GiB");
    return std::move(Result);
}

} // namespace

bool IsFillerId(const std::string& id) {
    return id == "JUNK" || id == "junk" || id == "PAD " || id == "pad " || id == "FLLR" ||
           id == "fllr";
}

std::string FitContainer(TChunkLayout& layout, std::uint64_t mostRiffBytes) {
    for (const TOutChunk& chunk : layout.Chunks)
        if (!chunk.IsData && chunk.Size > 0xFFFFFFFEu)
            return "the " + chunk.Id + " chunk is over 4 GiB; only the audio may be";
    const std::size_t data = layout.DataIndex();
    // The container's size field counts from after its first 8 bytes. With a limit of 0xFFFFFFFF,
    // a 5 GiB file or data chunk does not fit and needs RF64.
    const bool fits = layout.FileSize() - 8 <= mostRiffBytes &&
                      (data == layout.Chunks.size() || layout.Chunks[data].Size <= mostRiffBytes);
    if (layout.IsRf64() || fits)
        return {};
    // The ds64 chunk takes the place of a filler first in the file, where writers keep room
    // for it; else it goes first.
    layout.Container = "RF64";
    TOutChunk ds64;
    ds64.Id = "ds64";
    ds64.Source = csFiller;
    ds64.IsDs64 = true;
    ds64.Size = Ds64Bytes;
    // Taking over a first JUNK of at least 28 bytes keeps that JUNK's size, so no offset moves.
    // Otherwise the inserted ds64 adds 36 bytes before everything else.
    if (!layout.Chunks.empty() && layout.Chunks[0].Id == "JUNK" &&
        layout.Chunks[0].Size >= Ds64Bytes) {
        ds64.Size = layout.Chunks[0].Size;
        layout.Chunks[0] = ds64;
    } else {
        layout.Chunks.insert(layout.Chunks.begin(), ds64);
    }
    return {};
}

TEditPlan PlanEdit(const TAudioFile& source, const std::vector<TFieldEdit>& edits,
                   const TEditOptions& options) {
    // A fresh planner for each call, holding references to `source` and `options` only for the
    // length of the call.
    return TPlanner(source, options).Plan(edits);
}
