#pragma once
// A comparison of two files as text for people: the verdict first, then how B lies against A,
// each channel's differences, the regions, and the chunks and metadata that differ.

#include <string>

#include "compare/CompareResult.h"

std::string CompareText(const TCompareResult& result);
