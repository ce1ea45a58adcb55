#pragma once
// Playing from the window: Space plays from the play cursor (or the view's left edge) or
// stops; the cursor moves with the sound by the device's own clock over both plots; the view
// follows it page by page when it leaves the plot; a click on a plot moves playback there; a
// region (a marker's) plays alone, looped without a gap when asked (L); the channels heard are
// the plots' (both, the upper's or the lower's, one channel on both speakers).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPoint>
#include <QTimer>

#include "playback/Player.h"

class TChart;
class TPlayCursorOverlay;
class TPlotNotice;

class TWindowPlayback : public QObject {
    Q_OBJECT
  public:
    TWindowPlayback(TChart& upper, TChart& lower, QObject* parent = nullptr);
    ~TWindowPlayback() override;

    // What can be played, asked for when playing starts (decoding the samples if it must):
    // the samples, the rate and the channels the upper and lower plots show. None when the
    // window shows nothing playable.
    struct TSource {
        std::shared_ptr<const TAudioSamples> Samples;
        std::uint32_t SampleRate = 0;
        int UpperChannel = 0;
        int LowerChannel = 0;
    };
    std::function<std::optional<TSource>()> SourceOfWindow;
    // The frames of the file shown, without decoding anything; 0 when none is shown.
    std::function<std::uint64_t()> FramesOfWindow;
    // A sentence for the window (why nothing plays); empty to clear it.
    std::function<void(const QString& text)> OnSaid;

    // The file shown is gone or another is shown: playing stops, the cursor and region go.
    void Forget();

    enum TChannels { pcBoth, pcUpper, pcLower };
    TChannels Channels() const { return Heard; }
    void SetChannels(TChannels channels) { Heard = channels; }
    // Whether the view pages after the cursor (on by default).
    bool Follows() const { return Follow; }
    void SetFollows(bool follow) { Follow = follow; }
    // The region that plays alone, [first, end) in frames; none plays from the cursor to the end.
    void SetRegion(std::optional<std::pair<std::uint64_t, std::uint64_t>> region);
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Region() const { return Chosen; }

    // Space: plays once from the cursor (the region once, from its start) or stops.
    void PlayOrStop();
    // L: plays the region (or from the cursor to the end) over and over, or stops.
    void LoopOrStop();
    // Plays `request`'s order over the window's source; the sentence that says why not.
    QString Play(const TPlayRequest& request);
    void Stop();
    bool Playing() const { return Player.Playing(); }
    // Where the play cursor stands (the frame heard while playing); none before a click or play.
    std::optional<std::uint64_t> CursorFrame() const;
    // Moves the cursor to `frame`; playing goes on from there.
    void MoveTo(std::uint64_t frame);
    // The channels a source plays on the left and right speakers, as chosen.
    std::pair<int, int> SpeakerChannels(const TSource& source) const;

    TPlayer& Device() { return Player; }
    // Told of the cursor's frame each time it is drawn while playing (for measuring).
    std::function<void(std::uint64_t frame)> OnCursorDrawn;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString PlayFrom(std::uint64_t first, bool looped);
    void Tick();
    void ShowCursor(std::optional<std::uint64_t> frame);
    void Page(TChart& chart, std::uint64_t frame);
    std::uint64_t ViewStart() const;
    void Say(const QString& text);

    TChart& Upper;
    TChart& Lower;
    TPlayCursorOverlay* Cursor1;
    TPlayCursorOverlay* Cursor2;
    TPlayer Player;
    QTimer Ticker;
    std::optional<TSource> Source;          // what is playing
    std::optional<std::uint64_t> RestingAt; // the cursor when not playing
    std::optional<std::pair<std::uint64_t, std::uint64_t>> Chosen;
    TChannels Heard = pcBoth;
    bool Follow = true;
    bool Looped = false;
    QPoint PressedAt{-1, -1};
};
