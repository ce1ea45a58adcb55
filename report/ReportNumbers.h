#pragma once
// Numbers in the report's sentences and tables: a fixed number of decimals, "-inf" for the
// level of silence.

#include <string>

std::string Fixed(double value, int decimals);
// A limit as people write it, with the digits it needs and no more: "-100", "0.001".
std::string Plain(double value);
