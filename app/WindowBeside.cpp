/*
 * Places a window of a given size beside the main window on a screen: it tries the right and the
 * left side, moves each onto the screen, and keeps the one that covers less of the main window.
 */
#include "app/WindowBeside.h"

#include <algorithm>

namespace {

// `place` moved onto `screen` (its top left first, where it is larger than the screen).
QRect OnScreen(QRect place, const QRect& screen) {
    place.moveLeft(
        std::max(screen.left(), std::min(place.left(), screen.right() - place.width() + 1)));
    place.moveTop(
        std::max(screen.top(), std::min(place.top(), screen.bottom() - place.height() + 1)));
    return place;
}

long Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : long(both.width()) * both.height();
}

} // namespace

QRect PlaceBeside(const QRect& mainWindow, const QSize& size, const QRect& screen) {
    const QRect right =
        OnScreen(QRect(QPoint(mainWindow.right() + 1, mainWindow.top()), size), screen);
    const QRect left =
        OnScreen(QRect(QPoint(mainWindow.left() - size.width(), mainWindow.top()), size), screen);
    // On a tie, including neither side overlapping, the right side wins.
    return Overlap(left, mainWindow) < Overlap(right, mainWindow) ? left : right;
}
