#pragma once
// Plays a region of a file's samples through the desktop's sound server, once, a number of
// times or until stopped, and says where the sound is: the frame the listener hears now, by
// the device's own clock (what it has played, not what it was given).

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "playback/DeviceSamples.h"
#include "playback/PlayOrder.h"

class QAudioSink;
class TAudioSamples;
class TFeederDevice;
class TFrameFeeder;

struct TPlayRequest {
    std::shared_ptr<const TAudioSamples> Samples;
    std::uint32_t SampleRate = 0;
    TPlayOrder Order;
    int Left = 0;  // the file's channel for the left speaker
    int Right = 0; // and for the right one (the same for one channel on both)
};

class TPlayer : public QObject {
    Q_OBJECT
  public:
    explicit TPlayer(QObject* parent = nullptr);
    ~TPlayer() override;

    // Starts playing (stopping what played before). Returns empty when the sound started,
    // else the sentence that says why it cannot, and nothing plays.
    QString Play(const TPlayRequest& request);
    void Stop();
    bool Playing() const { return Sink != nullptr; }
    // Frames the device has played since the start, by its clock.
    std::uint64_t PlayedFrames() const;
    // The file's frame being heard now.
    std::uint64_t CursorFrame() const { return Order.FrameAt(PlayedFrames()); }
    const TPlayOrder& PlayingOrder() const { return Order; }
    // Frames handed to the device so far (for measuring how fast sound starts).
    std::uint64_t FramesHandedOut() const;

    static QString NoDeviceText() { return QStringLiteral("There is no sound device to play on."); }

  signals:
    // The last frame of the order has been played; playing has stopped.
    void Finished();
    // Playing stopped early: the device went away or the file could not be read.
    void Failed(const QString& why);

  private:
    void Watch();
    void Fail(const QString& why);

    std::unique_ptr<TFrameFeeder> Feeder;
    std::unique_ptr<TFeederDevice> Device;
    QAudioSink* Sink = nullptr;
    TPlayOrder Order;
    int SampleRate = 0;
    QTimer Watcher;
    QElapsedTimer Started; // since the sink was started
    // For telling a device that stopped playing from one that plays on.
    std::uint64_t LastPlayed = 0;
    qint64 StillSinceMs = -1;
    qint64 AllHandedOutAtMs = -1;
};
