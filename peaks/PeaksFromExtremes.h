#pragma once
// The common case quicker: a file of 16-bit values in one or two channels takes its summary
// from the samples' own block extremes, the plots' read (the file's bytes folded eight values
// at a time, both channels in one pass), on every core, rather than from every frame decoded
// for the pass's listeners. The values are the same either way.

#include "peaks/PeaksSummary.h"
#include "wave/AudioSamples.h"

// Whether `samples` can be summarised so.
bool FitsBlockExtremes(const TAudioSamples& samples);

// Fills `summary` (sized for the samples, its Bits and SamplesPerPixel set) from the block
// extremes; with `splitChannels` a channel each, else one for both. `threads` 0: one per core.
// The threads take stretches of about `stretchFrames` frames in turn (0: 16 Mi); the values
// never depend on it. Rethrows what a thread threw (std::bad_alloc).
void PeaksFromBlockExtremes(const TAudioSamples& samples, bool splitChannels, int threads,
                            TPeaksSummary& summary, std::uint64_t stretchFrames = 0);
