#include "cli/FormatReadStatus.h"

TFormatReadStatus FormatReadStatus(const TAudioFile& file) {
    const TAudioFacts& facts = file.Facts;
    if (facts.Decodable && file.Bytes)
        return {"wsOk", {}};
    std::string reason = facts.Refusal;
    if (reason.empty() && !facts.Problems.empty())
        reason = facts.Problems.front();
    // A file that cannot be opened is not known to be anything else.
    return {facts.IsWave || !file.Bytes ? "wsFailed" : "wsNotWave", reason};
}
