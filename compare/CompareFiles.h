#pragma once
// Two files compared as audio: whether they hold the same values (each in its own encoding),
// how B is aligned to A, where and how much they differ, and what differs in their chunks and
// metadata.

#include <string>

#include "compare/CompareOptions.h"
#include "compare/CompareResult.h"

TCompareResult CompareFiles(const std::string& pathA, const std::string& pathB,
                            const TCompareOptions& options);
