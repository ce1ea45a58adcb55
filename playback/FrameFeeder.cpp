/*
 * A worker thread, started by the constructor, decodes the play order's frames into device bytes
 * one block at a time and copies each block into a ring, and Read copies whole frames out of it
 * without waiting. WrittenBytes and ReadBytes only grow: their difference is how full the ring is,
 * and each counter modulo the ring's size is its position. One mutex guards them, and one
 * condition variable wakes the worker when space frees or on stop, and wakes readers when data
 * arrives, the order ends or decoding fails.
 */
#include "playback/FrameFeeder.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "wave/AudioSamples.h"

namespace {
// The first block is small so the device gets sound quickly; later ones are larger so the
// thread wakes seldom.
constexpr std::size_t FirstBlockFrames = 256;
constexpr std::size_t BlockFrames = 4096;
} // namespace

TFrameFeeder::TFrameFeeder(std::shared_ptr<const TAudioSamples> samples,
                           const TDeviceFormat& format, int left, int right,
                           const TPlayOrder& order, std::size_t ahead)
    : Samples(std::move(samples)), Format(format), Left(left), Right(right), Order(order),
      FrameBytes(std::size_t(format.BytesPerFrame())) {
    // The ring holds at least one full block, or the worker's wait for room for a 4096-frame block
    // could never end; at 44100 Hz an `ahead` of 22050 frames keeps 22050.
    Ring.resize(std::max(ahead, BlockFrames) * FrameBytes);
    Worker = std::thread([this] { Decode(); });
}

TFrameFeeder::~TFrameFeeder() {
    {
        std::lock_guard guard(Lock);
        // Set under the lock so the worker cannot test its wait condition, miss the flag and then
        // sleep for ever.
        Stopping = true;
    }
    Changed.notify_all();
    Worker.join();
}

void TFrameFeeder::Decode() {
    std::vector<std::uint8_t> block(BlockFrames * FrameBytes);
    std::uint64_t produced = 0; // frames of the order decoded
    std::size_t want = FirstBlockFrames;
    while (!Order.Done(produced)) {
        // A block never crosses the region's end, so a loop starts again at its first frame.
        const std::uint64_t frame = Order.FrameAt(produced);
        // With First 100, End 1000 and produced 890, frame is 990 and count is 10; the next block
        // starts back at frame 100.
        std::size_t count = std::size_t(std::min<std::uint64_t>(want, Order.End - frame));
        if (!Order.Endless())
            count = std::size_t(std::min<std::uint64_t>(count, Order.TotalFrames() - produced));
        try {
            // Decoding runs outside the lock, so reads are not held up by it; on an exception the
            // message is kept, waiters are woken and the thread ends with Produced still false.
            WriteDeviceFrames(*Samples, Format, Left, Right, frame, count, block.data());
        } catch (const std::exception& e) {
            std::lock_guard guard(Lock);
            Failure = e.what();
            Changed.notify_all();
            return;
        }
        const std::size_t bytes = count * FrameBytes;
        std::unique_lock guard(Lock);
        Changed.wait(guard,
                     [&] { return Stopping || Ring.size() - (WrittenBytes - ReadBytes) >= bytes; });
        if (Stopping)
            return;
        // The copy wraps in at most two pieces: with an 88200-byte ring, position 80000 and 16384
        // bytes, 8200 go to the end and 8184 to the start.
        for (std::size_t done = 0; done < bytes;) {
            const std::size_t at = std::size_t(WrittenBytes % Ring.size());
            const std::size_t n = std::min(bytes - done, Ring.size() - at);
            std::memcpy(Ring.data() + at, block.data() + done, n);
            done += n;
            WrittenBytes += n;
        }
        produced += count;
        want = BlockFrames;
        Changed.notify_all();
    }
    std::lock_guard guard(Lock);
    Produced = true;
    Changed.notify_all();
}

std::size_t TFrameFeeder::Read(std::uint8_t* out, std::size_t max) {
    std::lock_guard guard(Lock);
    std::size_t bytes = std::size_t(WrittenBytes - ReadBytes);
    // Rounds `max` down to whole frames: with 4-byte frames 4099 becomes 4096, and a `max` under 4
    // reads nothing. Waking the worker lets it fill the freed space.
    bytes = std::min(bytes, max - max % FrameBytes);
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t at = std::size_t(ReadBytes % Ring.size());
        const std::size_t n = std::min(bytes - done, Ring.size() - at);
        std::memcpy(out + done, Ring.data() + at, n);
        done += n;
        ReadBytes += n;
    }
    if (bytes > 0)
        Changed.notify_all();
    return bytes;
}

std::size_t TFrameFeeder::Available() const {
    std::lock_guard guard(Lock);
    return std::size_t(WrittenBytes - ReadBytes);
}

bool TFrameFeeder::Finished() const {
    std::lock_guard guard(Lock);
    return Produced && WrittenBytes == ReadBytes;
}

std::uint64_t TFrameFeeder::FramesRead() const {
    std::lock_guard guard(Lock);
    return ReadBytes / FrameBytes;
}

std::string TFrameFeeder::Error() const {
    std::lock_guard guard(Lock);
    return Failure;
}

void TFrameFeeder::WaitForData() const {
    std::unique_lock guard(Lock);
    Changed.wait(guard, [&] { return WrittenBytes > ReadBytes || Produced || !Failure.empty(); });
}
