#pragma once
// Text colours people can read: the contrast of two colours as the web's accessibility
// guidelines measure it (1 to 21; 4.5 is enough for text), and a colour moved toward the text
// colour until it reaches that against its background.

#include <QColor>

double ContrastRatio(const QColor& a, const QColor& b);
// `wanted` where it already stands out 4.5 to 1 against `background`, else the nearest mix of
// it with `text` (the background's own text colour) that does.
QColor ReadableOn(const QColor& wanted, const QColor& background, const QColor& text);
