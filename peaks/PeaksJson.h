#pragma once
// The summary as JSON, the binary file's twin for web players: one object with "version" (2),
// "channels", "sample_rate", "samples_per_pixel", "bits", "length" and "data", the values in
// the binary file's order.

#include "peaks/PeaksOutput.h"
#include "peaks/PeaksSummary.h"

void WritePeaksJson(const TPeaksSummary& summary, const TPeaksOutput& out);
