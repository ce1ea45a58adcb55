/*
 * Measures contrast by the relative luminance of sRGB colours and finds the first of 21 even mixes
 * from the wanted colour to the text colour that reaches 4.5 to 1.
 */
#include "app/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Enough = 4.5;

double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        // Turns a gamma-encoded channel in 0 to 1 into linear light before weighting.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

QColor Mix(const QColor& a, const QColor& b, double towardB) {
    const auto mix = [&](int x, int y) { return int(std::lround(x + (y - x) * towardB)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The 0.05 added to both keeps the ratio finite for black: black on white gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, const QColor& text) {
    for (int step = 0; step <= 20; ++step) {
        // Steps of 5 %: step 0 is `wanted` itself and step 20 is `text`; when even `text` falls
        // short, `text` is returned anyway.
        const QColor candidate = Mix(wanted, text, step / 20.0);
        if (ContrastRatio(candidate, background) >= Enough)
            return candidate;
    }
    return text;
}
