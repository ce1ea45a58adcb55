/*
 * Builds the people-facing report as one string, one fact per line. An unreadable pair stops after
 * the two paths with the reason. The offset and frame counts are printed only when values were
 * compared, and the gain and channel-order lines only when there are regions. Non-finite dB levels
 * print as "none".
 */
#include "cli/CompareText.h"

#include <cmath>
#include <cstdio>

#include "compare/ChunkDifferences.h"
#include "samples/NameText.h"
#include "wave/GroupedDigits.h"

namespace {

// Formats with a fixed number of decimals through printf's "%.*f". For example, Fixed(-6.0206, 1)
// gives "-6.0".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Silence gives minus infinity in dB, which is shown as "none" instead of a number.
std::string Level(double db, const char* unit) {
    return std::isfinite(db) ? Fixed(db, 1) + " " + unit : std::string("none");
}

// Groups the magnitude's digits and adds the sign. For example, -1500 gives "-" plus the grouped
// digits, 1500 gives "+" plus them, and 0 has no sign.
std::string Signed(std::int64_t value) {
    const std::string digits = GroupedDigits(std::uint64_t(value < 0 ? -value : value));
    return value < 0 ? "-" + digits : value > 0 ? "+" + digits : digits;
}

// Quotes a present metadata value; an absent one prints as "(none)".
std::string Optional(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : std::string("(none)");
}

// Gives an empty string when there is no offset. Callers check the offset before calling, so an
// empty result is not printed.
std::string Place(const std::optional<std::uint64_t>& offset,
                  const std::optional<std::uint64_t>& size) {
    return offset ? "at " + GroupedDigits(*offset) + ", " + GroupedDigits(*size) + " bytes" : "";
}

} // namespace

std::string CompareText(const TCompareResult& r) {
    std::string out = "A: " + NameText(r.PathA) + "\nB: " + NameText(r.PathB) + "\n";
    if (!r.Unreadable.empty())
        return out + "Cannot compare: " + NameText(r.UnreadablePath) + ": " + r.Unreadable + "\n";
    out += r.SameAudio ? "Same audio.\n" : "The audio differs.\n";
    for (const std::string& note : r.Notes)
        out += "Note: " + note + "\n";
    if (r.ValuesCompared) {
        // Only the side that starts later gets a nonzero frame. For example, offset +480 reads
        // "B's frame 480 holds A's frame 0", and -480 reads "B's frame 0 holds A's frame 480".
        out += "Offset: " + Signed(r.OffsetFrames) + " frames (" + Fixed(r.OffsetSeconds(), 6) +
               " s, " +
               (r.OffsetSource == osGiven      ? "given"
                : r.OffsetSource == osSearched ? "found"
                                               : "frame by frame") +
               "): B's frame " +
               GroupedDigits(std::uint64_t(std::max<std::int64_t>(0, r.OffsetFrames))) +
               " holds A's frame " +
               GroupedDigits(std::uint64_t(std::max<std::int64_t>(0, -r.OffsetFrames))) + "\n";
        out += "Frames compared: " + GroupedDigits(r.OverlapFrames) +
               "; only in A: " + GroupedDigits(r.FramesOnlyInA) +
               "; only in B: " + GroupedDigits(r.FramesOnlyInB) + "\n";
    }
    for (const TChannelDifference& c : r.Channels) {
        out += "Channel " + std::to_string(c.Channel + 1) + ": ";
        if (c.DifferingSamples == 0) {
            out += "the same\n";
            continue;
        }
        // Reached only when DifferingSamples is above zero, which is when the first and last
        // frames are dereferenced.
        out +=
            GroupedDigits(c.DifferingSamples) +
            (c.DifferingSamples == 1 ? " sample differs, frames " : " samples differ, frames ") +
            GroupedDigits(*c.FirstDifferingFrame) + " to " + GroupedDigits(*c.LastDifferingFrame) +
            "; largest difference " + Level(c.MaxDifferenceDbfs(), "dBFS") + ", RMS " +
            Level(c.DifferenceRmsDbfs(), "dBFS") + ", null depth " + Level(c.NullDepthDb(), "dB");
        if (c.NonFiniteDifferences > 0)
            out += "; " + GroupedDigits(c.NonFiniteDifferences) + " against NaN or infinity";
        out += "\n";
    }
    if (r.RegionCount > 0) {
        // The gain and channel-order lines appear only when some region differs, as checked above.
        if (r.GainDb)
            out += "B is A scaled by " + Fixed(*r.GainDb, 2) + " dB" +
                   (r.PolarityInverted ? ", polarity inverted" : "") + "\n";
        if (r.ChannelsSwapped) {
            out += "B holds A's channels in another order:";
            for (std::size_t i = 0; i < r.ChannelOrder.size(); ++i)
                out += " " + std::to_string(i + 1) + "->" + std::to_string(r.ChannelOrder[i] + 1);
            out += "\n";
        }
        out += "Regions: " + GroupedDigits(r.RegionCount) + "\n";
        for (const TDifferRegion& region : r.Regions)
            out += "  " + GroupedDigits(region.Start) + " to " + GroupedDigits(region.End) + "\n";
        // The regions printed may be fewer than counted; the remainder is summed in one line, e.g.
        // 12 counted and 10 listed gives "(2 more)".
        if (r.RegionCount > r.Regions.size())
            out += "  (" + GroupedDigits(r.RegionCount - r.Regions.size()) + " more)\n";
    }
    for (const TChunkDifference& c : r.Chunks) {
        out += "Chunk \"" + NameText(c.Id) + "\" " + ChunkChangeName(c.Change);
        if (c.OffsetA)
            out += ", in A " + Place(c.OffsetA, c.SizeA);
        if (c.OffsetB)
            out += ", in B " + Place(c.OffsetB, c.SizeB);
        out += "\n";
    }
    for (const TMetadataDifference& m : r.Metadata)
        out += "Metadata " + NameText(m.Chunk) + " " + m.Field + ": " + NameText(Optional(m.A)) +
               " in A, " + NameText(Optional(m.B)) + " in B\n";
    return out;
}
