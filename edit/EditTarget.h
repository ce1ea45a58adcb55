#pragma once
// The file an edit writes, opened and locked for the whole edit: a symbolic link's target
// (the link stays a link), a regular file only, one that may be written and that no other
// program holds locked.

#include <string>

#include <sys/stat.h>

#include "edit/EditError.h"

class TEditTarget {
  public:
    // Opens `name` to be edited (`writing`) or only read (a dry run, a check). Throws
    // TEditError with the reason when it cannot be.
    TEditTarget(const std::string& name, bool writing);
    ~TEditTarget();
    TEditTarget(const TEditTarget&) = delete;
    TEditTarget& operator=(const TEditTarget&) = delete;

    const std::string& Path() const { return RealPath; } // the file itself, links followed
    int Fd() const { return Descriptor; }
    const struct stat& Info() const { return Stat; }
    // Throws when the file changed since it was opened (its size or modification time).
    void CheckUnchanged() const;

  private:
    std::string RealPath;
    int Descriptor = -1;
    struct stat Stat {};
};
