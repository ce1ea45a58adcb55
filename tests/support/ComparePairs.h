#pragma once
// Small WAV files for comparing: a signal as values per channel (fractions of full scale), each
// written in the encoding asked for. A 16-bit value v is v / 32768, so a signal made of such
// values has exact 24-bit and float copies.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wave/WaveBytes.h"

using TSignal = std::vector<std::vector<double>>; // channel by channel

enum TFixtureEncoding { feInt16, feInt24, feFloat32 };

// `channels` channels of `frames` frames of pseudo-random 16-bit values (a noise: one offset
// aligns it, and no other).
inline TSignal NoiseSignal(int channels, std::size_t frames, std::uint32_t seed = 7) {
    TSignal signal(static_cast<std::size_t>(channels), std::vector<double>(frames));
    for (auto& channel : signal)
        for (double& v : channel) {
            seed = seed * 1664525u + 1013904223u;
            v = double(std::int16_t(seed >> 16) / 2) / 32768.0; // half scale: room for gains
        }
    return signal;
}

// The data chunk's body of `signal` in `encoding`.
inline TBytes EncodedFrames(const TSignal& signal, TFixtureEncoding encoding) {
    TBytes body;
    const std::size_t frames = signal.empty() ? 0 : signal[0].size();
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& channel : signal) {
            const double v = channel[i];
            if (encoding == feInt16) {
                PutU16(body, std::uint16_t(std::int16_t(v * 32768.0)));
            } else if (encoding == feInt24) {
                const auto w = std::uint32_t(std::int32_t(v * 8388608.0));
                for (int shift = 0; shift < 24; shift += 8)
                    body.push_back(std::uint8_t(w >> shift));
            } else {
                const float f = float(v);
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                PutU32(body, bits);
            }
        }
    return body;
}

// A whole file: the format chunk, any chunks given before the data, then the data.
inline TBytes SignalWave(const TSignal& signal, TFixtureEncoding encoding,
                         std::uint32_t rate = 8000,
                         const std::vector<std::pair<std::string, TBytes>>& chunks = {}) {
    const auto bits = std::uint16_t(encoding == feInt16 ? 16 : encoding == feInt24 ? 24 : 32);
    TWaveBytes wave;
    wave.Chunk("fmt ", TWaveBytes::Format(encoding == feFloat32 ? 3 : 1,
                                          std::uint16_t(signal.size()), rate, bits));
    for (const auto& [id, body] : chunks)
        wave.Chunk(id, body);
    return wave.Chunk("data", EncodedFrames(signal, encoding)).Bytes();
}

// The same as an RF64 file: its sizes in a ds64 chunk, the header's and the data's 0xFFFFFFFF.
inline TBytes Rf64Wave(const TSignal& signal, TFixtureEncoding encoding,
                       std::uint32_t rate = 8000) {
    const TBytes riff = SignalWave(signal, encoding, rate);
    const TBytes data = EncodedFrames(signal, encoding);
    const std::uint64_t frames = signal.empty() ? 0 : signal[0].size();
    const std::uint64_t sizes[] = {riff.size() - 8 + 36, data.size(), frames};
    TBytes ds64;
    for (std::uint64_t value : sizes)
        for (int i = 0; i < 8; ++i)
            ds64.push_back(std::uint8_t(value >> (8 * i)));
    PutU32(ds64, 0); // no table
    TWaveBytes wave("WAVE", "RF64");
    const auto bits = std::uint16_t(encoding == feInt16 ? 16 : encoding == feInt24 ? 24 : 32);
    wave.Chunk("ds64", ds64)
        .Chunk("fmt ", TWaveBytes::Format(encoding == feFloat32 ? 3 : 1,
                                          std::uint16_t(signal.size()), rate, bits))
        .ChunkHeader("data", 0xFFFFFFFFu);
    TBytes bytes = wave.RiffSize(0xFFFFFFFFu).Bytes();
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A LIST/INFO chunk's body with one text.
inline TBytes InfoList(const std::string& id, const std::string& text) {
    TBytes body;
    PutText(body, "INFO");
    PutText(body, id);
    PutU32(body, std::uint32_t(text.size() + 1));
    PutText(body, text);
    body.push_back(0);
    if (body.size() % 2)
        body.push_back(0);
    return body;
}
