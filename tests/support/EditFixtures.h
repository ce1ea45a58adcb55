#pragma once
// WAV files for the edit tests, built from bytes, and what an edited file is checked with:
// the codec library and the conformant reader agree that the audio is the source's, and every
// chunk the edit did not touch is there with its bytes, in its order.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "edit/AudioMd5.h"
#include "tests/support/TempDir.h"
#include "wave/AudioFile.h"
#include "wave/WaveBytes.h"

// Stereo 16-bit frames that differ from one another.
inline TBytes SomeFrames(int count, int seed = 1) {
    std::vector<std::pair<std::int16_t, std::int16_t>> frames;
    std::uint32_t state = std::uint32_t(seed) * 2654435761u;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        frames.emplace_back(std::int16_t(state >> 16), std::int16_t(state));
    }
    return TWaveBytes::Frames(frames);
}

inline TBytes TextBody(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

// A LIST/INFO body holding `entries` (id, text), each text ended by a zero.
inline TBytes InfoBody(const std::vector<std::pair<std::string, std::string>>& entries) {
    TBytes body = TextBody("INFO");
    for (const auto& [id, text] : entries) {
        TBytes data = TextBody(text);
        data.push_back(0);
        PutText(body, id);
        PutU32(body, std::uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2 == 1)
            body.push_back(0);
    }
    return body;
}

// The chunks of a file as the reader lists them: id and body bytes, in file order.
inline std::vector<std::pair<std::string, TBytes>> ChunksOf(const std::string& path) {
    const TAudioFile file = OpenAudioFile(path, false);
    std::vector<std::pair<std::string, TBytes>> chunks;
    for (const TAudioChunk& chunk : file.Facts.Chunks) {
        const std::uint8_t* body = file.Bytes->Data() + chunk.Offset + 8;
        chunks.emplace_back(chunk.Id, TBytes(body, body + chunk.Size));
    }
    return chunks;
}

// Every sample as the codec library reads it, and its frame count.
inline std::vector<short> SamplesBySndfile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<short> samples(std::size_t(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

inline std::string Md5Of(const std::string& path) {
    const TAudioFile file = OpenAudioFile(path, false);
    const int fd = open(path.c_str(), O_RDONLY);
    const std::optional<TMd5Bytes> md5 = AudioMd5(file, fd);
    close(fd);
    return md5 ? std::string(md5->begin(), md5->end()) : "";
}

// The edited file `edited` keeps the audio of `source` (as both readers read it) and every
// chunk of the source whose id is not in `touched`, byte for byte and in order.
inline void ExpectKept(const std::string& source, const std::string& edited,
                       const std::set<std::string>& touched) {
    EXPECT_EQ(Md5Of(edited), Md5Of(source));
    const std::vector<short> samples = SamplesBySndfile(edited);
    EXPECT_FALSE(samples.empty()) << "the codec library cannot read " << edited;
    EXPECT_EQ(samples, SamplesBySndfile(source));
    const auto kept = [&](const std::string& path) {
        std::vector<std::pair<std::string, TBytes>> chunks;
        for (auto& chunk : ChunksOf(path))
            if (!touched.count(chunk.first) && chunk.first != "JUNK" && chunk.first != "ds64")
                chunks.push_back(std::move(chunk));
        return chunks;
    };
    EXPECT_EQ(kept(edited), kept(source));
    const TAudioFile file = OpenAudioFile(edited, false);
    EXPECT_TRUE(file.Facts.Problems.empty()) << file.Facts.Problems.front();
}
