#pragma once
// The files below two folders paired by their path below each: every WAV file of either
// folder (by its name's ending, any case: .wav, .wave, .bwf, .rf64, .bw64), in the order of the
// paths, with the side it is missing on where the other folder lacks it.

#include <string>
#include <vector>

struct TFolderPair {
    std::string Path;         // below each folder
    std::string PathA, PathB; // the files, or where they would be
    bool InA = true, InB = true;
};

// Throws std::runtime_error saying why when a folder cannot be read.
std::vector<TFolderPair> FolderPairs(const std::string& folderA, const std::string& folderB);
