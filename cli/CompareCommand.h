#pragma once
// riffdump --compare A B and --compare-dirs DIR_A DIR_B: two files (or every pair of files
// below two folders) compared as audio. Exit status 0 when every pair holds the same audio, 1
// when some differ, 2 when a file cannot be read (or on a usage error).

// Whether the arguments ask for a comparison.
bool IsCompareCommand(int argc, char* argv[]);
int CompareCommand(int argc, char* argv[]);
