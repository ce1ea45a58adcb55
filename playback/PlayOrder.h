#pragma once
// Which frames are played, in which order: a region of the file, played a number of times
// back to back. Maps the count of frames the device has played to the file's frame, which is
// where the play cursor stands.

#include <cstdint>

struct TPlayOrder {
    std::uint64_t First = 0; // the region's first frame
    std::uint64_t End = 0;   // one past its last frame
    int Loops = 1;           // times the region is played; 0 plays it until stopped

    std::uint64_t Length() const { return End > First ? End - First : 0; }
    bool Endless() const { return Loops == 0; }
    // Frames played in all; meaningless when endless.
    std::uint64_t TotalFrames() const { return Length() * std::uint64_t(Loops < 0 ? 0 : Loops); }
    // The file's frame that is the `played`-th frame handed out (0 = the first); past the end,
    // the region's last frame.
    std::uint64_t FrameAt(std::uint64_t played) const;
    // Whether `played` frames are all there is to play.
    bool Done(std::uint64_t played) const { return !Endless() && played >= TotalFrames(); }
};
