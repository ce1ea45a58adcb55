#include "playback/Player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDateTime>
#include <QMediaDevices>
#include <algorithm>
#include <utility>
#include <vector>

#include "playback/FeederDevice.h"
#include "playback/FrameFeeder.h"
#include "wave/AudioSamples.h"

namespace {

QAudioFormat::SampleFormat QtSampleFormat(TDeviceSampleKind kind) {
    switch (kind) {
    case dkUInt8:
        return QAudioFormat::UInt8;
    case dkInt16:
        return QAudioFormat::Int16;
    case dkInt32:
        return QAudioFormat::Int32;
    case dkFloat:
        return QAudioFormat::Float;
    }
    return QAudioFormat::Int16;
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// How often the player looks at the device's clock and state.
constexpr int WatchMs = 20;
// The sound server's buffer: short, so sound starts and stops soon after it is asked to.
constexpr int DeviceBufferMs = 200;
// A device whose clock stands still this long while it has sound to play has gone away.
constexpr qint64 StalledMs = 3000;
// After the last frame is handed out, the longest wait past its due time for the clock.
constexpr qint64 PlayOutMs = 250;

// The sound server's thread may still call a sink back for a moment after it has stopped:
// a stopped sink is deleted only once it has rested a while, and the last few are kept for
// the life of the process.
void Retire(QAudioSink* sink) {
    constexpr qint64 RestMs = 5000;
    static auto* retired = new std::vector<std::pair<QAudioSink*, qint64>>;
    const qint64 now = NowMs();
    std::erase_if(*retired, [&](const std::pair<QAudioSink*, qint64>& old) {
        if (now - old.second < RestMs)
            return false;
        delete old.first;
        return true;
    });
    retired->emplace_back(sink, now);
}

} // namespace

TPlayer::TPlayer(QObject* parent) : QObject(parent) {
    connect(&Watcher, &QTimer::timeout, this, &TPlayer::Watch);
}

TPlayer::~TPlayer() {
    Stop();
}

QString TPlayer::Play(const TPlayRequest& request) {
    Stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return NoDeviceText();
    const TDeviceFormat format = DeviceFormatFor(*request.Samples, request.SampleRate);
    QAudioFormat qtFormat;
    qtFormat.setSampleRate(format.SampleRate);
    qtFormat.setChannelCount(TDeviceFormat::Channels);
    qtFormat.setSampleFormat(QtSampleFormat(format.Kind));
    if (format.SampleRate <= 0 || !output.isFormatSupported(qtFormat))
        return QStringLiteral("The sound device cannot play %1 Hz.").arg(format.SampleRate);

    Order = request.Order;
    SampleRate = format.SampleRate;
    const std::size_t ahead = std::size_t(format.SampleRate) / 2;
    Feeder = std::make_unique<TFrameFeeder>(request.Samples, format, request.Left, request.Right,
                                            Order, ahead);
    Device = std::make_unique<TFeederDevice>(*Feeder);
    Device->open(QIODevice::ReadOnly);
    Sink = new QAudioSink(output, qtFormat);
    Sink->setBufferSize(qsizetype(format.BytesPerFrame()) * format.SampleRate * DeviceBufferMs /
                        1000);
    Sink->start(Device.get());
    if (Sink->state() == QAudio::StoppedState || Sink->error() == QAudio::OpenError ||
        Sink->error() == QAudio::FatalError) {
        Stop();
        return QStringLiteral("The sound device cannot be opened.");
    }
    Started.start();
    LastPlayed = 0;
    StillSinceMs = NowMs();
    AllHandedOutAtMs = -1;
    Watcher.start(WatchMs);
    return {};
}

void TPlayer::Stop() {
    Watcher.stop();
    if (Sink) {
        Sink->stop();
        Retire(Sink);
        Sink = nullptr;
    }
    Device.reset();
    Feeder.reset();
}

std::uint64_t TPlayer::FramesHandedOut() const {
    return Feeder ? Feeder->FramesRead() : 0;
}

std::uint64_t TPlayer::PlayedFrames() const {
    if (!Sink || SampleRate <= 0)
        return 0;
    const std::uint64_t played = std::uint64_t(std::max<qint64>(Sink->processedUSecs(), 0)) *
                                 std::uint64_t(SampleRate) / 1000000u;
    // The device cannot have played what it was not given, nor more than the time since it
    // started holds (a clock reckoned ahead between its updates, as after an underrun, would
    // put the cursor ahead of the sound).
    const std::uint64_t since =
        std::uint64_t(Started.nsecsElapsed()) * std::uint64_t(SampleRate) / 1000000000u;
    return std::min({played, FramesHandedOut(), since});
}

void TPlayer::Fail(const QString& why) {
    Stop();
    emit Failed(why);
}

void TPlayer::Watch() {
    if (!Sink)
        return;
    if (const std::string error = Feeder->Error(); !error.empty())
        return Fail(QStringLiteral("The file could not be read while playing: %1")
                        .arg(QString::fromStdString(error)));
    if (Sink->state() == QAudio::StoppedState && Sink->error() != QAudio::NoError)
        return Fail(QStringLiteral("The sound device went away while playing."));

    const std::uint64_t played = PlayedFrames();
    const qint64 now = NowMs();
    if (Order.Done(played)) {
        Stop();
        emit Finished();
        return;
    }
    if (Feeder->Finished()) {
        // Everything is with the device: wait for its clock to pass the last frame, but not
        // for ever, as a clock may stop short of the end by a fraction of a block.
        if (AllHandedOutAtMs < 0)
            AllHandedOutAtMs = now;
        const std::uint64_t left = Order.TotalFrames() - std::min(played, Order.TotalFrames());
        const qint64 due = qint64(left * 1000 / std::uint64_t(SampleRate));
        if (now - AllHandedOutAtMs > due + PlayOutMs + DeviceBufferMs) {
            Stop();
            emit Finished();
        }
        return;
    }
    if (played != LastPlayed) {
        LastPlayed = played;
        StillSinceMs = now;
    } else if (now - StillSinceMs > StalledMs) {
        Fail(QStringLiteral("The sound device went away while playing."));
    }
}
