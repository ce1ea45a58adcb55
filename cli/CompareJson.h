#pragma once
// A comparison of two files as one JSON object on one line.

#include <string>

#include "compare/CompareResult.h"

std::string CompareJson(const TCompareResult& result);
// A pair of which one file is missing (folders compared): `missing` is "A" or "B".
std::string MissingPairJson(const std::string& pathA, const std::string& pathB,
                            const std::string& missing);
