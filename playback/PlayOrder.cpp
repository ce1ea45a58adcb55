/*
 * Maps frames handed out to file frames, wrapping within the region.
 */
#include "playback/PlayOrder.h"

std::uint64_t TPlayOrder::FrameAt(std::uint64_t played) const {
    const std::uint64_t length = Length();
    if (length == 0)
        return First;
    if (Done(played))
        return End - 1;
    return First + played % length;
}
