#pragma once
// What reaches the sound device: two channels of one sample kind the device takes, chosen so
// that a file's values arrive unchanged where the kind can hold them (a 16-bit file bit for
// bit, 24 bits in the top of 32) and rounded to the nearest step where it cannot (64-bit
// values). The level is never changed: full scale stays full scale.

#include <cstddef>
#include <cstdint>

class TAudioSamples;

enum TDeviceSampleKind : std::uint8_t {
    dkUInt8, // 8 bits and fewer, unsigned with 128 as silence
    dkInt16, // 9 to 16 bits, and the decoded encodings
    dkInt32, // 17 to 64 bits
    dkFloat, // IEEE float files
};

struct TDeviceFormat {
    TDeviceSampleKind Kind = dkInt16;
    int SampleRate = 0;
    static constexpr int Channels = 2; // left and right speaker, always
    int BytesPerSample() const;
    int BytesPerFrame() const { return Channels * BytesPerSample(); }
};

TDeviceFormat DeviceFormatFor(const TAudioSamples& samples, std::uint32_t sampleRate);

// Frames that one read of every channel takes at most, however many channels there are.
std::size_t FramesPerRead(const TAudioSamples& samples);

// Writes `count` frames from `first` on as device frames: `left` and `right` are the file's
// channels that go to each speaker (the same one for a channel on both). `out` must hold
// count * BytesPerFrame() bytes.
void WriteDeviceFrames(const TAudioSamples& samples, const TDeviceFormat& format, int left,
                       int right, std::uint64_t first, std::size_t count, std::uint8_t* out);
