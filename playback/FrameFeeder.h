#pragma once
// Decodes ahead of the sound device on a thread of its own: the frames of a play order, as
// device bytes, into a ring the device's reads take from without waiting. The first block is
// small so that sound starts at once wherever it starts in the file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "playback/DeviceSamples.h"
#include "playback/PlayOrder.h"

class TAudioSamples;

class TFrameFeeder {
  public:
    // `left` and `right` are the file's channels for each speaker; `ahead` frames at most are
    // kept decoded before the device takes them.
    TFrameFeeder(std::shared_ptr<const TAudioSamples> samples, const TDeviceFormat& format,
                 int left, int right, const TPlayOrder& order, std::size_t ahead);
    ~TFrameFeeder();
    TFrameFeeder(const TFrameFeeder&) = delete;
    TFrameFeeder& operator=(const TFrameFeeder&) = delete;

    // Moves up to `max` bytes of whole frames into `out`; never waits. Returns the bytes.
    std::size_t Read(std::uint8_t* out, std::size_t max);
    // Bytes ready to be read now.
    std::size_t Available() const;
    // Whether every frame of the order has been read (never, for an endless order).
    bool Finished() const;
    // Frames read so far.
    std::uint64_t FramesRead() const;
    // Why decoding stopped early (the file could not be read), else empty.
    std::string Error() const;
    // Waits until some bytes are ready, the order is done or decoding failed.
    void WaitForData() const;

  private:
    void Decode();

    std::shared_ptr<const TAudioSamples> Samples;
    TDeviceFormat Format;
    int Left, Right;
    TPlayOrder Order;
    std::size_t FrameBytes;

    mutable std::mutex Lock;
    mutable std::condition_variable Changed;
    std::vector<std::uint8_t> Ring;
    std::uint64_t WrittenBytes = 0; // ever put into the ring
    std::uint64_t ReadBytes = 0;    // ever taken out of it
    bool Produced = false;          // every frame of the order is in the ring
    bool Stopping = false;
    std::string Failure;
    std::thread Worker;
};
