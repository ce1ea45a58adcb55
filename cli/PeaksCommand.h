#pragma once
// riffdump --peaks: writes one file's waveform summary for web players, as a binary file
// (OUT.dat) or its JSON twin (OUT.json).

#include <string>

// Whether the arguments ask for a summary (a --peaks option before any "--").
bool AsksForPeaks(int argc, char* argv[]);
// Whether `argument` is one of the options that only a summary takes.
bool IsPeaksOption(const std::string& argument);

// Runs the command: 0 when the summary is written, 1 when the file cannot be summarised or the
// summary cannot be written, 2 on a usage error.
int RunPeaksCommand(int argc, char* argv[]);
