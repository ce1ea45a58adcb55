#pragma once
// riffdump's edits: --set, --remove, --embed-md5, --verify-md5, --repair and --to-riff, with
// --force, --dry-run and --output.

// Whether the arguments ask for an edit rather than a reading.
bool IsEditCommand(int argc, char* argv[]);
// Runs the edit the arguments ask for; returns the exit status.
int RunEditCommand(int argc, char* argv[]);

extern const char* const EditUsage;
