/*
 * Opens the file an edit targets and refuses it early: links are resolved to the real path, only a
 * regular file is taken, and a writing edit needs a write bit and no lock held by another program.
 * The stat taken on the opened descriptor is kept so that CheckUnchanged can later compare size
 * and modification time. The descriptor, and the flock with it, is held until destruction.
 */
#include "edit/EditTarget.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// ENOSPC and EDQUOT are both worded as a full disk, as in "cannot write the new file: the disk is
// full (No space left on device)".
std::string SystemReason(const std::string& what, int error) {
    if (error == ENOSPC || error == EDQUOT)
        return what + ": the disk is full (" + std::strerror(error) + ")";
    return what + ": " + std::strerror(error);
}

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

TEditTarget::TEditTarget(const std::string& name, bool writing) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr)
        throw TEditError(SystemReason("cannot find the file", errno));
    RealPath = resolved;
    // realpath has already followed every link, so lstat sees the file itself; O_NOFOLLOW below
    // refuses a link put there since.
    if (lstat(RealPath.c_str(), &Stat) != 0)
        throw TEditError(SystemReason("cannot look at the file", errno));
    if (!S_ISREG(Stat.st_mode))
        throw TEditError("the file is " + KindOf(Stat.st_mode) +
                         ": only a regular file is edited in place of itself");
    // The owner (root too) would be let through; the file's own bits say it is not to change.
    if (writing && (Stat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw TEditError("the file is read-only");
    Descriptor = open(RealPath.c_str(), (writing ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (Descriptor < 0)
        throw TEditError(SystemReason(
            writing ? "cannot open the file for writing" : "cannot open the file", errno));
    // Stat is taken again from the open descriptor, so the later comparison starts from the file
    // actually opened.
    if (fstat(Descriptor, &Stat) != 0 || !S_ISREG(Stat.st_mode)) {
        close(Descriptor);
        throw TEditError("the file changed while it was opened");
    }
    if (!writing)
        return;
    // Another program's lock, of either kind, means it is writing or about to.
    struct flock probe {};
    // The zeroed start and length cover the whole file, so F_OFD_GETLK reports any lock that would
    // block writing anywhere in it.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool posixLocked = fcntl(Descriptor, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    // The flock taken here stays held while the descriptor is open, which keeps other flock users
    // out for the whole edit.
    if (posixLocked || flock(Descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(Descriptor);
        throw TEditError("the file is locked by another program");
    }
}

TEditTarget::~TEditTarget() {
    if (Descriptor >= 0)
        close(Descriptor);
}

void TEditTarget::CheckUnchanged() const {
    struct stat now {};
    // Both seconds and nanoseconds of the modification time must match, along with the size.
    if (fstat(Descriptor, &now) != 0 || now.st_size != Stat.st_size ||
        now.st_mtim.tv_sec != Stat.st_mtim.tv_sec || now.st_mtim.tv_nsec != Stat.st_mtim.tv_nsec)
        throw TEditError("the file changed while it was being edited");
}
