#pragma once
// The edits riffdump makes to a file, start to end: open and lock it, plan, refuse or write
// (in place or anew), and say what changed. Each returns its exit status with the lines for
// the user; nothing here prints.

#include <cstdint>
#include <string>
#include <vector>

#include "edit/FieldEdit.h"

struct TEditRequest {
    std::vector<TFieldEdit> Edits;
    bool Force = false;
    bool DryRun = false;
    bool ToRiff = false;
    bool EmbedMd5 = false;
    std::string Output; // write a new file here instead
    std::uint64_t MostRiffBytes = 0xFFFFFFFFu;
};

enum TEditExit : int {
    exOk = 0,
    exMismatch = 1, // an MD5 chunk that disagrees with the audio
    exRefused = 2,  // a value, a file or a fault kept the edit from being written
};

struct TEditOutcome {
    int Exit = exOk;
    std::vector<std::string> Lines;  // what was (or would be) done, for standard output
    std::vector<std::string> Errors; // why not, for standard error
};

TEditOutcome EditFile(const std::string& name, const TEditRequest& request);
// Checks the file's MD5 chunk against its audio; writes nothing.
TEditOutcome VerifyMd5(const std::string& name);
// Writes the repaired file to `output` (never over `name`).
TEditOutcome RepairFile(const std::string& name, const std::string& output, bool dryRun,
                        std::uint64_t mostRiffBytes = 0xFFFFFFFFu);
