/*
 * Folds a group of lines for display: at most FoldedLineCount lines, each cut on a UTF-8 boundary,
 * then one line that counts those left out or, if none were, says some were cut.
 */
#include "app/FoldedMetadata.h"

#include "wave/GroupedDigits.h"

namespace {

// `line` cut to at most FoldedLineBytes, on a UTF-8 character's boundary.
std::string Cut(const std::string& line) {
    if (line.size() <= FoldedLineBytes)
        return line;
    std::size_t end = FoldedLineBytes;
    // Backs over continuation bytes so no character is split; line[end] exists because the line is
    // longer than FoldedLineBytes.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return line.substr(0, end) + "...";
}

} // namespace

std::vector<std::string> FoldedLines(const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    bool cut = false;
    for (std::size_t i = 0; i < lines.size() && i < FoldedLineCount; ++i) {
        shown.push_back(Cut(lines[i]));
        cut = cut || lines[i].size() > FoldedLineBytes;
    }
    // For 65 lines, more is 5, and its count note takes the place of the cut note.
    const std::size_t more = lines.size() > FoldedLineCount ? lines.size() - FoldedLineCount : 0;
    if (more > 0)
        shown.push_back("... and " + GroupedDigits(more) +
                        (more == 1 ? " more line" : " more lines") +
                        ": Structure... (Ctrl+T) shows the chunk whole.");
    else if (cut)
        shown.push_back("(Long lines are cut: Structure... (Ctrl+T) shows the chunk whole.)");
    return shown;
}
