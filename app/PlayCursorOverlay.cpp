/*
 * Draws the play cursor as a one-pixel vertical line over a chart, from the frame it is given
 * mapped through the chart's bottom axis. SetFrame keeps the frame, LinePixel turns it into a
 * pixel inside the plot area, and paintEvent fills that column.
 */
#include "app/PlayCursorOverlay.h"

#include <QPainter>

#include "chart/interaction/Chart.h"

TPlayCursorOverlay::TPlayCursorOverlay(TChart& chart)
    : TPlotOverlay(chart, QStringLiteral("PlayCursor")) {}

void TPlayCursorOverlay::SetFrame(std::optional<std::uint64_t> frame) {
    if (frame == Shown)
        return;
    const bool wasShown = Shown.has_value();
    Shown = frame;
    // Only a change between shown and hidden goes to Cover; moving a line that stays shown only
    // repaints.
    if (wasShown != Shown.has_value())
        Cover(Shown.has_value());
    else
        update();
}

std::optional<int> TPlayCursorOverlay::LinePixel() const {
    if (!Shown)
        return std::nullopt;
    const TRect& area = Chart.ChartRect();
    // The plot's X of frame f is f + 1.
    const int x = Chart.BottomAxis().PixelOfValue(double(*Shown) + 1);
    // A frame off the visible part of the axis draws nothing, rather than a line outside the plot
    // area.
    if (x < area.Left || x >= area.Right)
        return std::nullopt;
    return x;
}

void TPlayCursorOverlay::paintEvent(QPaintEvent*) {
    const std::optional<int> x = LinePixel();
    if (!x)
        return;
    const TRect& area = Chart.ChartRect();
    QPainter painter(this);
    painter.fillRect(QRect(*x, area.Top, 1, area.Bottom - area.Top), Colour());
}
