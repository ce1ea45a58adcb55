/*
 * Makes a waveform summary of a decodable file. The frames per pixel are settled first, then the
 * summary's length is checked against the header's limit before any sample is read. The values
 * come from a quick read of block extremes when there is no progress callback and the samples fit
 * that read. Otherwise they come from a full audio pass feeding a TPeaksListener. Either way the
 * summary is refused afterwards if the file changed while it was read.
 */
#include "peaks/MakePeaks.h"

#include <memory>

#include "peaks/PeaksFromExtremes.h"
#include "peaks/PeaksListener.h"
#include "report/AudioPass.h"
#include "wave/AudioSamples.h"
#include "wave/Cancelled.h"
#include "wave/FileChanged.h"

std::uint32_t SamplesPerPixelFor(const TPeaksOptions& options, std::uint32_t sampleRate) {
    // A PixelsPerSecond of 0 means SamplesPerPixel is taken as given, within 1 to
    // MostSamplesPerPixel.
    if (options.PixelsPerSecond == 0) {
        if (options.SamplesPerPixel == 0 || options.SamplesPerPixel > MostSamplesPerPixel)
            throw TPeaksRefusal("The samples a pixel must be from 1 to " +
                                std::to_string(MostSamplesPerPixel) + ".");
        return options.SamplesPerPixel;
    }
    // Whole frames a pixel: a rate the pixels do not divide gives slightly more pixels a
    // second than asked, never a block of no frames.
    const std::uint32_t frames = sampleRate / options.PixelsPerSecond;
    // Zero frames means more pixels than samples a second, for example 96,000 pixels at 48,000 Hz.
    if (frames == 0)
        throw TPeaksRefusal(std::to_string(options.PixelsPerSecond) +
                            " pixels a second is more than the file's " +
                            std::to_string(sampleRate) + " samples a second.");
    return frames;
}

TPeaksSummary MakePeaks(const TAudioFile& file, const TPeaksOptions& options) {
    const TAudioFacts& facts = file.Facts;
    if (!file.Bytes || !facts.Decodable)
        throw TPeaksRefusal(facts.Refusal.empty() ? "The samples cannot be decoded."
                                                  : facts.Refusal);
    const TWaveFormat& format = facts.Format;
    // The header carries the rate as a signed 32-bit number.
    if (format.SampleRate > 0x7FFFFFFF)
        throw TPeaksRefusal("A sample rate of " + std::to_string(format.SampleRate) +
                            " does not fit a summary's header.");
    const std::uint32_t samplesPerPixel = SamplesPerPixelFor(options, format.SampleRate);

    const auto samples = std::make_shared<const TAudioSamples>(file.Bytes, facts);
    const std::uint64_t length = TPeaksSummary::BlocksFor(samples->Frames(), samplesPerPixel);
    if (length > MostPeaksLength)
        throw TPeaksRefusal("The summary would have " + std::to_string(length) +
                            " pixels, more than a summary holds (" +
                            std::to_string(MostPeaksLength) + "): take more samples a pixel.");

    // The quick read tells no progress, so it is taken only when no progress is asked for.
    if (!options.Progress && FitsBlockExtremes(*samples)) {
        TPeaksSummary summary = TPeaksSummary::Sized(
            options.Bits, format.SampleRate, samplesPerPixel,
            options.SplitChannels ? samples->Channels() : 1, samples->Frames());
        PeaksFromBlockExtremes(*samples, options.SplitChannels, options.Threads, summary);
        // The check comes after the read, since only then is it known that every value came from
        // one version of the file.
        if (samples->SourceChanged())
            throw TFileChanged();
        return summary;
    }
    TPeaksListener listener(samplesPerPixel, options.Bits, options.SplitChannels);
    TPassSetup pass;
    pass.Samples = samples.get();
    pass.Listeners.push_back(&listener);
    pass.Progress = options.Progress;
    pass.Threads = options.Threads;
    // A false return means the progress callback stopped the pass.
    if (!RunAudioPass(pass, PassFormatOf(*samples, format)))
        throw TCancelled();
    // What was read of a file that changed meanwhile may mix two versions of it.
    if (samples->SourceChanged())
        throw TFileChanged();
    return listener.TakeResult();
}
