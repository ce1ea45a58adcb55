#include "playback/FeederDevice.h"

#include <cstdint>

#include "playback/FrameFeeder.h"

TFeederDevice::TFeederDevice(TFrameFeeder& feeder, QObject* parent)
    : QIODevice(parent), Feeder(feeder) {}

qint64 TFeederDevice::bytesAvailable() const {
    return qint64(Feeder.Available()) + QIODevice::bytesAvailable();
}

qint64 TFeederDevice::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0)
        return 0;
    // The decoder is ahead of the device except at the very start, where its first, small
    // block takes a few milliseconds.
    if (Feeder.Available() == 0)
        Feeder.WaitForData();
    return qint64(Feeder.Read(reinterpret_cast<std::uint8_t*>(data), std::size_t(maxSize)));
}
