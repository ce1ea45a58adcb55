#pragma once
// Long metadata folded for the facts panel: a group's first lines, each cut to a width, and a
// line that says how much more there is and where it is shown whole. The panel's text layout
// grows with the square of a line's length, so a file with megabytes of nested XML would
// otherwise keep the window busy for minutes.

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t FoldedLineCount = 60;  // lines of a group shown
constexpr std::size_t FoldedLineBytes = 300; // bytes of a line shown

std::vector<std::string> FoldedLines(const std::vector<std::string>& lines);
