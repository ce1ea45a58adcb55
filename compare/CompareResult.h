#pragma once
// What comparing two files found, as plain data for the text and JSON writers and the results
// database. Frames are numbered from 0 in A's timeline; B's frame OffsetFrames + n holds A's
// frame n.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the values of one channel (A's channel and the B channel compared with it) differ.
struct TChannelDifference {
    int Channel = 0; // A's channel, from 0
    std::uint64_t DifferingSamples = 0;
    std::optional<std::uint64_t> FirstDifferingFrame, LastDifferingFrame;
    // The largest absolute difference and the difference's RMS over the compared frames, as
    // fractions of full scale (0 when none); differences where one side is NaN or infinite are
    // counted apart and left out of both.
    double MaxDifference = 0;
    double DifferenceRms = 0;
    double RmsOfA = 0; // A's RMS over the same frames, for the null depth
    std::uint64_t NonFiniteDifferences = 0;

    double MaxDifferenceDbfs() const;
    double DifferenceRmsDbfs() const;
    // How far below A the difference lies (dB, positive); infinite when there is none.
    double NullDepthDb() const;
};

// A stretch of A's frames where some channel differs: first and last frame, both included.
struct TDifferRegion {
    std::uint64_t Start = 0, End = 0;
};

enum TChunkChange : std::uint8_t { ccAdded, ccRemoved, ccChanged, ccMoved };

// A chunk that is only in one file, or in both at other places or with other bytes. Chunks are
// paired by id and by their order among the chunks of that id.
struct TChunkDifference {
    std::string Id;
    TChunkChange Change = ccChanged;
    std::optional<std::uint64_t> OffsetA, OffsetB, SizeA, SizeB;
};

// A metadata field whose values differ; a side that lacks it has no value.
struct TMetadataDifference {
    std::string Chunk, Field;
    std::optional<std::string> A, B;
};

enum TOffsetSource : std::uint8_t {
    osNone,     // frame by frame (--max-offset 0), or the values not compared (rates differ)
    osGiven,    // --offset
    osSearched, // found by cross-correlation and confirmed over the overlap
};

struct TCompareResult {
    std::string PathA, PathB;
    // Why a file could not be compared (unreadable, not a WAV file, its audio not decodable), in
    // a sentence, and which file that is; empty when both were read. Nothing else holds then.
    std::string Unreadable, UnreadablePath;

    bool SameAudio = false;
    bool ValuesCompared = false; // false when the rates differ and no offset was given
    std::uint32_t RateA = 0, RateB = 0;
    int ChannelsA = 0, ChannelsB = 0;
    std::uint64_t FramesA = 0, FramesB = 0;

    std::int64_t OffsetFrames = 0;
    TOffsetSource OffsetSource = osNone;
    std::uint64_t OverlapFrames = 0, FramesOnlyInA = 0, FramesOnlyInB = 0;

    std::vector<TChannelDifference> Channels; // the channels both have
    // B against A by least squares over every compared channel, when B is A scaled.
    std::optional<double> GainDb;
    bool PolarityInverted = false;
    // Where B's channels hold A's in another order: ChannelOrder[i] is B's channel holding A's
    // channel i.
    bool ChannelsSwapped = false;
    std::vector<int> ChannelOrder;

    std::vector<TDifferRegion> Regions; // the first MaxListedRegions
    std::uint64_t RegionCount = 0;

    std::vector<TChunkDifference> Chunks;
    std::vector<TMetadataDifference> Metadata;
    // Sentences about what is odd in either file or keeps values from being compared.
    std::vector<std::string> Notes;

    static constexpr std::size_t MaxListedRegions = 1000;

    // 0 same audio, 1 different, 2 unreadable.
    int ExitStatus() const { return !Unreadable.empty() ? 2 : SameAudio ? 0 : 1; }
    double OffsetSeconds() const { return RateA ? double(OffsetFrames) / RateA : 0.0; }
};
