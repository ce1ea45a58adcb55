/*
 * Formats numbers for the report: Plain with up to 15 significant digits, Fixed with a set count
 * of decimals.
 */
#include "report/ReportNumbers.h"

#include <cmath>
#include <cstdio>

std::string Plain(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string Fixed(double value, int decimals) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // A value that rounds to zero, such as -0.004 at 2 decimals, loses its minus sign.
    if (result.find_first_not_of("-0.") == std::string::npos && result[0] == '-')
        result.erase(0, 1); // no "-0.00"
    return result;
}
