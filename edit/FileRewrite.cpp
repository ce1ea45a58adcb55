#include "edit/FileRewrite.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "edit/EditError.h"
#include "edit/LayoutCheck.h"

namespace {

constexpr std::size_t BufferBytes = std::size_t(1) << 20;
const std::string TempMark = ".riffedit-";

// Writes to the temporary file: small pieces gathered, ranges of the source copied by the
// kernel where it can.
class TFileSink : public TByteSink {
  public:
    TFileSink(int out, int source) : Out(out), Source(source) { Buffer.reserve(BufferBytes); }
    void Put(const std::uint8_t* bytes, std::size_t size) override {
        if (Buffer.size() + size > BufferBytes)
            Flush();
        if (size >= BufferBytes)
            WriteAll(bytes, size);
        else
            Buffer.insert(Buffer.end(), bytes, bytes + size);
    }
    void CopySource(std::uint64_t offset, std::uint64_t size) override {
        Flush();
        auto from = loff_t(offset);
        while (size > 0 && KernelCopy) {
            const ssize_t n =
                copy_file_range(Source, &from, Out, nullptr,
                                std::size_t(std::min<std::uint64_t>(size, 1u << 30)), 0);
            if (n > 0) {
                size -= std::uint64_t(n);
                Written += std::uint64_t(n);
            } else if (n == 0) {
                throw TEditError("the source file ended early while it was copied");
            } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                       errno == EOPNOTSUPP) {
                KernelCopy = false;
            } else {
                throw TEditError(SystemReason("cannot write the new file", errno));
            }
        }
        std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(size, BufferBytes)));
        const TBytesReader reader{Source};
        while (size > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(size, block.size()));
            if (!reader.Read(std::uint64_t(from), block.data(), n))
                throw TEditError("cannot read the source file");
            WriteAll(block.data(), n);
            from += loff_t(n);
            size -= n;
        }
    }
    void Flush() {
        if (!Buffer.empty())
            WriteAll(Buffer.data(), Buffer.size());
        Buffer.clear();
    }

  private:
    void WriteAll(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t n = write(Out, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw TEditError(SystemReason("cannot write the new file", n < 0 ? errno : ENOSPC));
            bytes += n;
            size -= std::size_t(n);
            Written += std::uint64_t(n);
        }
    }
    int Out, Source;
    bool KernelCopy = true;
    std::vector<std::uint8_t> Buffer;
    std::uint64_t Written = 0;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary name left by a run that was killed between naming its file and the rename
// (a moment's window) is removed by the next run on the same file.
void RemoveStaleTemps(const std::string& folder, const std::string& base) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = "." + base + TempMark;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
}

// The temporary file: unnamed when the file system can, so that no name is ever left behind
// before the moment it replaces the old one.
struct TTempFile {
    int Fd = -1;
    std::string Name; // a named one's (only when unnamed files are not to be had)
    std::string Folder;
    ~TTempFile() {
        if (Fd >= 0)
            close(Fd);
        if (!Name.empty())
            unlink(Name.c_str());
    }
    std::string ReadName() const {
        return Name.empty() ? "/proc/self/fd/" + std::to_string(Fd) : Name;
    }
};

void OpenTemp(TTempFile& temp, const std::string& target) {
    temp.Folder = FolderOf(target);
    temp.Fd = open(temp.Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (temp.Fd >= 0)
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        throw TEditError(SystemReason("cannot make a temporary file beside it", errno));
    std::string pattern =
        temp.Folder + "/." + BaseOf(target) + TempMark + std::to_string(getpid()) + "-XXXXXX";
    temp.Fd = mkstemp(pattern.data());
    if (temp.Fd < 0)
        throw TEditError(SystemReason("cannot make a temporary file beside it", errno));
    temp.Name = pattern;
}

void KeepModeAndOwner(const TTempFile& temp, const std::optional<struct stat>& keep) {
    if (!keep) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(temp.Fd, 0666 & ~mask);
        return;
    }
    if ((keep->st_uid != geteuid() || keep->st_gid != getegid()) &&
        fchown(temp.Fd, keep->st_uid, keep->st_gid) != 0)
        throw TEditError(SystemReason("cannot keep the file's owner", errno));
    if (fchmod(temp.Fd, keep->st_mode & 07777) != 0)
        throw TEditError(SystemReason("cannot keep the file's mode", errno));
}

// Gives the unnamed file a name beside the target, then renames it over the target.
void PutInPlace(TTempFile& temp, const std::string& target) {
    if (temp.Name.empty()) {
        const std::string name =
            temp.Folder + "/." + BaseOf(target) + TempMark + std::to_string(getpid());
        unlink(name.c_str()); // our own from an earlier try, never another run's
        if (linkat(AT_FDCWD, temp.ReadName().c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) !=
            0)
            throw TEditError(SystemReason("cannot name the new file", errno));
        temp.Name = name;
    }
    if (rename(temp.Name.c_str(), target.c_str()) != 0)
        throw TEditError(SystemReason("cannot put the new file in place", errno));
    temp.Name.clear();
    const int folder = open(temp.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

} // namespace

void RewriteFile(const TChunkLayout& layout, const TRewrite& rewrite) {
    RemoveStaleTemps(FolderOf(rewrite.Target), BaseOf(rewrite.Target));
    TTempFile temp;
    OpenTemp(temp, rewrite.Target);
    KeepModeAndOwner(temp, rewrite.Keep);
    // Room for the whole file first: a full disk is found before anything is written.
    const int reserved = posix_fallocate(temp.Fd, 0, off_t(layout.FileSize()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        throw TEditError(SystemReason("cannot write the new file", reserved));
    TFileSink sink(temp.Fd, rewrite.SourceFd);
    WriteLayout(layout, sink);
    sink.Flush();
    // The sync waits on the disk while the check reads the page cache: one beside the other,
    // both done before the rename.
    int synced = 0;
    std::thread syncer([&] { synced = fsync(temp.Fd) == 0 ? 0 : errno; });
    std::string fault;
    try {
        fault = CheckWrittenFile(temp.ReadName(), temp.Fd, layout,
                                 {rewrite.SourceFd, rewrite.SourceBytes, rewrite.SourceSize});
    } catch (...) {
        syncer.join();
        throw;
    }
    syncer.join();
    if (synced != 0)
        throw TEditError(SystemReason("cannot sync the new file", synced));
    if (!fault.empty())
        throw TEditError("the new file failed its check and was not kept: " + fault);
    PutInPlace(temp, rewrite.Target);
}
