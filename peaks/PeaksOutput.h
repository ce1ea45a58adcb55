#pragma once
// Where an encoder of a summary puts its bytes, a stretch at a time.

#include <cstddef>
#include <functional>

using TPeaksOutput = std::function<void(const char* bytes, std::size_t size)>;
