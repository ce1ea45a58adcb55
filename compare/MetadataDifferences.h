#pragma once
// The known fields of two files set side by side: the container and the format chunk's fields,
// bext, LIST/INFO texts, iXML and axml texts, markers and the fact chunk's count. Each field
// whose values differ, or that only one file has, is listed with both values.

#include <vector>

#include "compare/CompareResult.h"
#include "compare/ComparedFile.h"

std::vector<TMetadataDifference> MetadataDifferences(const TComparedFile& a,
                                                     const TComparedFile& b);
