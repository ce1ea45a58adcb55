#include "app/PlayCursorOverlay.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>

#include "chart/interaction/Chart.h"

TPlayCursorOverlay::TPlayCursorOverlay(TChart& chart)
    : TPlotOverlay(chart, QStringLiteral("PlayCursor")) {}

void TPlayCursorOverlay::SetFrame(std::optional<std::uint64_t> frame) {
    if (frame == Shown)
        return;
    Shown = frame;
    CoverWhenMarked();
}

void TPlayCursorOverlay::SetRegion(std::optional<std::pair<std::uint64_t, std::uint64_t>> region) {
    if (region == Band)
        return;
    Band = region;
    CoverWhenMarked();
}

void TPlayCursorOverlay::CoverWhenMarked() {
    const bool marked = Shown.has_value() || Band.has_value();
    if (marked != isVisible())
        Cover(marked);
    else
        update();
}

std::optional<int> TPlayCursorOverlay::LinePixel() const {
    if (!Shown)
        return std::nullopt;
    const TRect& area = Chart.ChartRect();
    // The plot's X of frame f is f + 1.
    const int x = Chart.BottomAxis().PixelOfValue(double(*Shown) + 1);
    if (x < area.Left || x >= area.Right)
        return std::nullopt;
    return x;
}

void TPlayCursorOverlay::paintEvent(QPaintEvent*) {
    const TRect& area = Chart.ChartRect();
    if (area.Right <= area.Left || area.Bottom <= area.Top)
        return;
    QPainter painter(this);
    painter.setClipRect(QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top));
    if (Band) {
        const TChartAxis& axis = Chart.BottomAxis();
        const int from = axis.PixelOfValue(double(Band->first) + 1);
        const int to = axis.PixelOfValue(double(Band->second) + 1);
        QColor band = Colour();
        band.setAlpha(50);
        painter.fillRect(QRect(std::min(from, to), area.Top, std::max(std::abs(to - from), 1),
                               area.Bottom - area.Top),
                         band);
    }
    if (const std::optional<int> x = LinePixel())
        painter.fillRect(QRect(*x, area.Top, 1, area.Bottom - area.Top), Colour());
}
