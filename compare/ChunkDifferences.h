#pragma once
// The chunks of two files set side by side: a chunk of B is the one of A with the same id and
// the same place among the chunks of that id. The data chunk's body is not compared here (its
// audio is compared as values); every other body is compared byte for byte.

#include <vector>

#include "compare/CompareResult.h"
#include "wave/AudioFile.h"

std::vector<TChunkDifference> ChunkDifferences(const TAudioFile& a, const TAudioFile& b);

// "added", "removed", "changed", "moved".
const char* ChunkChangeName(TChunkChange change);
