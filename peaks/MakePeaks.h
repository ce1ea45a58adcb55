#pragma once
// A file's waveform summary in one pass over its audio, with the checks that keep the summary
// readable: every number of its header must fit the field that carries it.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "peaks/PeaksSummary.h"
#include "wave/AudioFile.h"
#include "wave/Progress.h"

struct TPeaksOptions {
    std::uint32_t SamplesPerPixel = 256; // frames a block, when PixelsPerSecond is 0
    std::uint32_t PixelsPerSecond = 0;   // blocks a second of audio instead, when not 0
    int Bits = 16;                       // 8 or 16
    bool SplitChannels = false;          // a summary per channel, else one for them all
    int Threads = 0;                     // 0: one per core
    // Told in frames done; false stops the work (TCancelled is thrown). Without it, a file of
    // 16-bit values in one or two channels is summarised by a quicker read that tells nothing.
    TProgressStep Progress;
};

// Why a file has no summary, in one sentence.
class TPeaksRefusal : public std::runtime_error {
  public:
    explicit TPeaksRefusal(const std::string& why) : std::runtime_error(why) {}
};

// The most a header field can hold: its numbers are read as signed 32-bit integers, and the
// length as an unsigned one.
constexpr std::uint32_t MostSamplesPerPixel = 0x7FFFFFFF;
constexpr std::uint64_t MostPeaksLength = 0xFFFFFFFF;

// The frames a block for `options` and a file of `sampleRate` samples a second; throws
// TPeaksRefusal when there is no whole frame a block.
std::uint32_t SamplesPerPixelFor(const TPeaksOptions& options, std::uint32_t sampleRate);

// Throws TPeaksRefusal (the file cannot be read, is not decodable, or its summary does not fit
// the format), TFileChanged (the file changed while it was read), TCancelled, or what decoding
// throws (std::runtime_error, std::bad_alloc).
TPeaksSummary MakePeaks(const TAudioFile& file, const TPeaksOptions& options);
