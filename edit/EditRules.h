#pragma once
// What keeps an edit from being written, in the quality report's own words: a file whose
// structure the report finds broken (it is repaired first), and values that break the rule
// of the field they go into.

#include <string>
#include <vector>

#include "edit/FieldEdit.h"
#include "wave/AudioFile.h"

// The report's findings that make `file` unsafe to edit (its sizes do not say where its
// chunks and audio lie), each as "rule id: what it found"; empty when it can be edited.
std::vector<std::string> StructureRefusals(const TAudioFile& file);

// The rules `edit`'s value breaks, each as "FIELD: what the rule found (rule ID: what it
// asks)"; empty when the value keeps every rule of its field.
std::vector<std::string> ValueRefusals(const TFieldEdit& edit);
