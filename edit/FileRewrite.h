#pragma once
// Writing a whole file anew, safely: into a temporary file beside the one it replaces (unnamed
// where the file system allows, so a killed run leaves nothing behind), checked by reading it
// back, synced, given the old file's mode and owner, then renamed over the name in one step.
// Whatever happens before the rename, the name still holds the old file.

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "edit/ChunkLayout.h"

struct TRewrite {
    std::string Target; // the name the new file takes (a link's target already resolved)
    int SourceFd = -1;  // where copied chunks are read
    // The source's bytes where they are mapped (null where not), for the check to read them.
    const std::uint8_t* SourceBytes = nullptr;
    std::uint64_t SourceSize = 0;
    // The mode and owner to keep (the file replaced); none for a new file, which gets the
    // usual mode for a new file.
    std::optional<struct stat> Keep;
};

// Writes `layout` under `rewrite.Target`. Throws TEditError with the reason; the temporary
// file is then gone and the name holds what it held.
void RewriteFile(const TChunkLayout& layout, const TRewrite& rewrite);
