#include "edit/InPlaceWrite.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

#include "edit/LayoutCheck.h"

namespace {

bool WriteAt(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
    const ssize_t n = pwrite(fd, bytes, size, off_t(offset));
    return n == ssize_t(size);
}

} // namespace

void WriteInPlace(const TEditTarget& target, const TEditPlan& plan) {
    const std::uint64_t first = plan.FirstChanged;
    const std::size_t size = std::size_t(plan.EndChanged - first);
    const TBytesReader file{target.Fd()};
    std::vector<std::uint8_t> old(size);
    target.CheckUnchanged();
    if (!file.Read(first, old.data(), size))
        throw TEditError(SystemReason("cannot read the file", errno));
    if (!WriteAt(target.Fd(), plan.Header.data() + first, size, first))
        throw TEditError(SystemReason("cannot write the file", errno));
    if (fdatasync(target.Fd()) != 0)
        throw TEditError(SystemReason("cannot sync the file", errno));
    // Read back as a whole: the header region as meant, and the reader's chunks as laid out
    // (every copied chunk's bytes are the header's own, compared with it).
    std::vector<std::uint8_t> header(plan.Header.size());
    TChunkLayout check = plan.Layout;
    for (TOutChunk& chunk : check.Chunks)
        if (chunk.Source == csCopied)
            chunk.Source = csFiller; // its bytes are checked with the header below, or untouched
    const bool same = file.Read(0, header.data(), header.size()) && header == plan.Header;
    const std::string fault = same
                                  ? CheckWrittenFile("/proc/self/fd/" + std::to_string(target.Fd()),
                                                     target.Fd(), check, file)
                                  : "the header does not read back as written";
    if (!fault.empty()) {
        const bool restored =
            WriteAt(target.Fd(), old.data(), size, first) && fdatasync(target.Fd()) == 0;
        throw TEditError("the edit failed its check: " + fault +
                         (restored ? "; the old header was put back"
                                   : "; the old header could not be put back"));
    }
}
