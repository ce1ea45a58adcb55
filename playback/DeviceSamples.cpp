#include "playback/DeviceSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "wave/AudioSamples.h"

int TDeviceFormat::BytesPerSample() const {
    switch (Kind) {
    case dkUInt8:
        return 1;
    case dkInt16:
        return 2;
    case dkInt32:
    case dkFloat:
        return 4;
    }
    return 2;
}

TDeviceFormat DeviceFormatFor(const TAudioSamples& samples, std::uint32_t sampleRate) {
    TDeviceFormat format;
    format.SampleRate = int(sampleRate);
    const int bits = samples.BitsOfValues();
    if (samples.IsFloat())
        format.Kind = dkFloat;
    else if (bits <= 8)
        format.Kind = dkUInt8;
    else if (bits <= 16)
        format.Kind = dkInt16;
    else
        format.Kind = dkInt32;
    return format;
}

namespace {

// The device's own bits for each kind of integer it takes.
int DeviceBits(TDeviceSampleKind kind) {
    return kind == dkUInt8 ? 8 : kind == dkInt16 ? 16 : 32;
}

// An integer value of `bits` bits as a device integer of `deviceBits`: moved up exactly where
// it has fewer bits, rounded to the nearest step (halves away from zero) where it has more.
std::int64_t ToDeviceInteger(double value, int bits, int deviceBits) {
    if (bits <= deviceBits)
        return std::int64_t(value) * (std::int64_t(1) << (deviceBits - bits));
    const double scaled = std::round(std::ldexp(value, deviceBits - bits));
    const double top = std::ldexp(1.0, deviceBits - 1) - 1;
    return std::int64_t(std::min(scaled, top));
}

template <typename T> void Put(std::uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);
}

} // namespace

std::size_t FramesPerRead(const TAudioSamples& samples) {
    // About a million values a read, however many channels the file has.
    const std::size_t perChannel = std::size_t(1) << 20;
    return std::max<std::size_t>(1, perChannel / std::size_t(std::max(samples.Channels(), 1)));
}

void WriteDeviceFrames(const TAudioSamples& samples, const TDeviceFormat& format, int left,
                       int right, std::uint64_t first, std::size_t count, std::uint8_t* out) {
    // Read through the file rather than its mapping, so a file cut short while it plays is an
    // error to report, not a fault of the process.
    const std::size_t channels = std::size_t(samples.Channels());
    thread_local std::vector<std::int32_t> ints;
    thread_local std::vector<double> doubles;
    thread_local std::vector<std::int32_t*> intRows;
    thread_local std::vector<double*> doubleRows;
    const int bits = samples.BitsOfValues();
    const int step = format.BytesPerSample();
    const std::size_t chunk = std::min(count, FramesPerRead(samples));
    const bool integers = samples.HasIntValues();
    intRows.assign(channels, nullptr);
    doubleRows.assign(channels, nullptr);
    if (integers) {
        ints.resize(channels * chunk);
        for (std::size_t c = 0; c < channels; ++c)
            intRows[c] = ints.data() + c * chunk;
    } else {
        doubles.resize(channels * chunk);
        for (std::size_t c = 0; c < channels; ++c)
            doubleRows[c] = doubles.data() + c * chunk;
    }
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(chunk, count - done);
        samples.ReadFrames(first + done, n, intRows.data(), doubleRows.data());
        for (std::size_t i = 0; i < n; ++i) {
            for (int side = 0; side < 2; ++side, out += step) {
                const std::size_t c = std::size_t(side == 0 ? left : right);
                const double v = integers ? double(intRows[c][i]) : doubleRows[c][i];
                switch (format.Kind) {
                case dkFloat:
                    Put(out, float(v));
                    break;
                case dkUInt8:
                    *out = std::uint8_t(ToDeviceInteger(v, bits, 8) + 128);
                    break;
                case dkInt16:
                    Put(out, std::int16_t(ToDeviceInteger(v, bits, DeviceBits(format.Kind))));
                    break;
                case dkInt32:
                    Put(out, std::int32_t(ToDeviceInteger(v, bits, DeviceBits(format.Kind))));
                    break;
                }
            }
        }
        done += n;
    }
}
