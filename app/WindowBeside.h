#pragma once
// Where a window of its own opens beside the main window: to its right where the screen has
// room, else to its left, else where it overlaps the main window least, always on the screen.

#include <QRect>

QRect PlaceBeside(const QRect& mainWindow, const QSize& size, const QRect& screen);
