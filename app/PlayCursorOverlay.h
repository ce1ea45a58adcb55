#pragma once
// The play cursor over a plot: a vertical line at the frame being heard (or where playing
// will start), in a colour no other mark uses.

#include <cstdint>
#include <optional>

#include "app/PlotOverlay.h"

class TPlayCursorOverlay : public TPlotOverlay {
    Q_OBJECT
  public:
    explicit TPlayCursorOverlay(TChart& chart);

    // The frame (from 0) to mark; none hides the line.
    void SetFrame(std::optional<std::uint64_t> frame);
    std::optional<std::uint64_t> Frame() const { return Shown; }
    // Where the line stands in the chart's pixels; none when hidden or out of view.
    std::optional<int> LinePixel() const;

    static QColor Colour() { return QColor(0, 160, 80); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<std::uint64_t> Shown;
};
