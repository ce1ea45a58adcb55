/*
 * Joins a player, a timer and a cursor overlay on each of two charts. Starting play asks
 * SourceOfWindow for samples, builds a request from the region or the cursor and the chosen
 * channels, and starts a 16 ms timer; each tick reads the player's frame, pages the visible charts
 * after it when following, and moves both cursors. Finished and Failed stop the timer and put the
 * cursors back at RestingAt, the frame play last started from or was stopped at. Clicks on either
 * chart reach MoveTo through an event filter.
 */
#include "app/WindowPlayback.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "app/PlayCursorOverlay.h"
#include "chart/interaction/Chart.h"
#include "wave/AudioSamples.h"

namespace {

constexpr int TickMs = 16;      // a display frame: the cursor moves at every paint
constexpr int ClickSlackPx = 2; // a press and release this close is a click, not a drag

} // namespace

TWindowPlayback::TWindowPlayback(TChart& upper, TChart& lower, QObject* parent)
    : QObject(parent), Upper(upper), Lower(lower), Cursor1(new TPlayCursorOverlay(upper)),
      Cursor2(new TPlayCursorOverlay(lower)) {
    Ticker.setInterval(TickMs);
    // A precise timer keeps ticks close to 16 ms, so the cursor moves evenly.
    Ticker.setTimerType(Qt::PreciseTimer);
    connect(&Ticker, &QTimer::timeout, this, &TWindowPlayback::Tick);
    connect(&Player, &TPlayer::Finished, this, [this] {
        Ticker.stop();
        // After a finish the cursor returns to where this play started, not where the sound ended.
        ShowCursor(RestingAt);
    });
    connect(&Player, &TPlayer::Failed, this, [this](const QString& why) {
        Ticker.stop();
        ShowCursor(RestingAt);
        Say(why);
    });
    Upper.installEventFilter(this);
    Lower.installEventFilter(this);
}

TWindowPlayback::~TWindowPlayback() = default;

void TWindowPlayback::Forget() {
    Stop();
    Source.reset();
    RestingAt.reset();
    Chosen.reset();
    ShowCursor(std::nullopt);
    Say({});
}

void TWindowPlayback::SetRegion(std::optional<std::pair<std::uint64_t, std::uint64_t>> region) {
    // An empty or reversed region such as (500, 500) is dropped, so playing falls back to the
    // cursor and the file's end.
    if (region && region->second <= region->first)
        region.reset();
    Chosen = region;
}

std::pair<int, int> TWindowPlayback::SpeakerChannels(const TSource& source) const {
    switch (Heard) {
    case pcUpper:
        // One plot's channel alone, on both speakers.
        return {source.UpperChannel, source.UpperChannel};
    case pcLower:
        return {source.LowerChannel, source.LowerChannel};
    case pcBoth:
        break;
    }
    return {source.UpperChannel, source.LowerChannel};
}

void TWindowPlayback::PlayOrStop() {
    if (Playing()) {
        // The cursor stays where the sound stopped: Space again goes on from there.
        const std::uint64_t heard = Player.CursorFrame();
        Stop();
        RestingAt = heard;
        ShowCursor(RestingAt);
        return;
    }
    Say(PlayFrom(RestingAt.value_or(ViewStart()), false));
}

void TWindowPlayback::LoopOrStop() {
    if (Playing()) {
        // While playing, L stops the same way Space does.
        PlayOrStop();
        return;
    }
    Say(PlayFrom(RestingAt.value_or(ViewStart()), true));
}

QString TWindowPlayback::PlayFrom(std::uint64_t first, bool looped) {
    std::optional<TSource> source = SourceOfWindow ? SourceOfWindow() : std::nullopt;
    // With nothing playable the empty sentence clears any earlier one.
    if (!source || !source->Samples || source->Samples->Frames() == 0)
        return {};
    const std::uint64_t frames = source->Samples->Frames();
    TPlayRequest request;
    request.Samples = source->Samples;
    request.SampleRate = source->SampleRate;
    std::tie(request.Left, request.Right) = SpeakerChannels(*source);
    // A region starting past the file is ignored; its end is clipped to the file, so (900, 2000)
    // in a 1000-frame file plays frames 900 to 999.
    if (Chosen && Chosen->first < frames) {
        request.Order.First = Chosen->first;
        request.Order.End = std::min(Chosen->second, frames);
    } else {
        // From the end, playing starts over from the start.
        request.Order.First = first < frames ? first : 0;
        request.Order.End = frames;
    }
    // Loops 0 plays over and over until stopped.
    request.Order.Loops = looped ? 0 : 1;
    // Set before Play so that a finish or failure returns the cursor to the start of what played.
    RestingAt = request.Order.First;
    Looped = looped;
    return Play(request);
}

QString TWindowPlayback::Play(const TPlayRequest& request) {
    Say({});
    const QString refusal = Player.Play(request);
    if (!refusal.isEmpty()) {
        ShowCursor(RestingAt);
        return refusal;
    }
    // Only a request from outside PlayFrom can arrive with no cursor set; its first frame then
    // becomes the cursor.
    if (!RestingAt)
        RestingAt = request.Order.First;
    Source = TSource{request.Samples, request.SampleRate, request.Left, request.Right};
    Ticker.start();
    // Ticking at once draws the cursor now rather than after the first 16 ms.
    Tick();
    return {};
}

void TWindowPlayback::Stop() {
    Player.Stop();
    Ticker.stop();
    ShowCursor(RestingAt);
}

std::optional<std::uint64_t> TWindowPlayback::CursorFrame() const {
    if (Playing())
        return Player.CursorFrame();
    return RestingAt;
}

void TWindowPlayback::MoveTo(std::uint64_t frame) {
    const std::uint64_t frames = FramesOfWindow ? FramesOfWindow() : 0;
    if (frames == 0)
        return;
    // Clamped to the last frame: 5000 in a 1000-frame file becomes 999.
    frame = std::min(frame, frames - 1);
    // A click outside the region plays on from there, the region let go.
    if (Chosen && (frame < Chosen->first || frame >= Chosen->second))
        Chosen.reset();
    RestingAt = frame;
    // While playing, playing restarts from the new frame, keeping whether it loops.
    if (Playing())
        Say(PlayFrom(frame, Looped));
    else
        ShowCursor(RestingAt);
}

void TWindowPlayback::Tick() {
    // A tick that finds the player stopped ends the timer without moving anything.
    if (!Player.Playing()) {
        Ticker.stop();
        return;
    }
    const std::uint64_t frame = Player.CursorFrame();
    if (Follow)
        for (TChart* chart : {&Upper, &Lower})
            Page(*chart, frame);
    ShowCursor(frame);
    if (OnCursorDrawn)
        OnCursorDrawn(frame);
}

void TWindowPlayback::ShowCursor(std::optional<std::uint64_t> frame) {
    Cursor1->SetFrame(frame);
    Cursor2->SetFrame(frame);
}

void TWindowPlayback::Page(TChart& chart, std::uint64_t frame) {
    if (!chart.isVisible())
        return;
    const TChartAxis& axis = chart.BottomAxis();
    const double low = std::min(axis.Minimum(), axis.Maximum());
    const double high = std::max(axis.Minimum(), axis.Maximum());
    const double x = double(frame) + 1;
    // The plot's X is the frame plus 1, and the axis may run either way, hence low and high from
    // min and max.
    if (x >= low && x <= high)
        return;
    // The next page begins at the cursor (or the page before, where playing went back).
    chart.ZoomHorizontal(x, x + (high - low));
}

std::uint64_t TWindowPlayback::ViewStart() const {
    const TChartAxis& axis = Upper.BottomAxis();
    const double low = std::min(axis.Minimum(), axis.Maximum());
    // X counts from 1, so a left edge at 1000.3 gives ceil(999.3) = frame 1000; an edge at or
    // below 1 gives frame 0.
    return low <= 1 ? 0 : std::uint64_t(std::ceil(low - 1));
}

void TWindowPlayback::Say(const QString& text) {
    if (OnSaid)
        OnSaid(text);
}

bool TWindowPlayback::eventFilter(QObject* watched, QEvent* event) {
    // Every event is passed on (false is always returned), so the charts still zoom and drag as
    // before.
    auto* chart = watched == &Upper ? &Upper : watched == &Lower ? &Lower : nullptr;
    if (chart == nullptr)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool plain =
            mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier;
        // Only a plain left press can start a click; any other press sets (-1, -1), so its release
        // is not taken as one.
        PressedAt = plain ? mouse->position().toPoint() : QPoint(-1, -1);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const bool click = mouse->button() == Qt::LeftButton && PressedAt.x() >= 0 &&
                           (at - PressedAt).manhattanLength() <= ClickSlackPx;
        PressedAt = QPoint(-1, -1);
        const TRect& area = chart->ChartRect();
        if (click && at.x() >= area.Left && at.x() < area.Right && at.y() >= area.Top &&
            at.y() < area.Bottom) {
            const double x = chart->BottomAxis().ValueAtPixel(at.x());
            // The pixel's X less 1, rounded, is the frame: X 1001.6 gives frame 1001.
            MoveTo(x <= 1 ? 0 : std::uint64_t(std::llround(x - 1)));
        }
    }
    return false;
}
