/*
 * Turns a channel's difference figures into decibels, with a ratio of 0 giving minus infinity.
 */
#include "compare/CompareResult.h"

#include <cmath>
#include <limits>

namespace {

double Db(double ratio) {
    return ratio > 0 ? 20 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

} // namespace

double TChannelDifference::MaxDifferenceDbfs() const {
    return Db(MaxDifference);
}

double TChannelDifference::DifferenceRmsDbfs() const {
    return Db(DifferenceRms);
}

double TChannelDifference::NullDepthDb() const {
    if (DifferenceRms == 0)
        return std::numeric_limits<double>::infinity();
    // A silent A gives 0. Example: RmsOfA 0.5 and DifferenceRms 0.005 give -6.02 - (-46.02) = 40
    // dB.
    return Db(RmsOfA) == -std::numeric_limits<double>::infinity() ? 0.0
                                                                  : Db(RmsOfA) - Db(DifferenceRms);
}
