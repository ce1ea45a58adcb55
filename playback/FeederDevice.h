#pragma once
// The sound sink pulls device bytes through a QIODevice: this one reads them from a frame
// feeder. A read waits briefly for the feeder rather than answer "nothing", since a sink that
// is told nothing takes it as the end of the sound.

#include <QIODevice>

class TFrameFeeder;

class TFeederDevice : public QIODevice {
  public:
    explicit TFeederDevice(TFrameFeeder& feeder, QObject* parent = nullptr);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    TFrameFeeder& Feeder;
};
