/*
 * Finds, where one exists, a one-to-one pairing of A's channels with B's channels whose values are
 * exactly equal over the compared frames. FindChannelOrder reads both files a block at a time and
 * strikes out every A/B channel pair that differs at any frame. It stops reading early once some A
 * channel has no B channel left. Assign then backtracks over the surviving pairs to give each A
 * channel its own B channel, with none used twice.
 */
#include "compare/ChannelOrder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "compare/FrameValues.h"

namespace {

bool Equal(double x, double y) {
    // NaN never compares equal to itself, so two NaN samples at the same frame are treated as
    // equal here.
    return x == y || (std::isnan(x) && std::isnan(y));
}

// A permutation that pairs each of A's channels with a B channel it equals.
bool Assign(const std::vector<std::vector<bool>>& equal, std::size_t channel,
            std::vector<int>& order, std::vector<bool>& taken) {
    if (channel == equal.size())
        return true;
    for (std::size_t j = 0; j < equal.size(); ++j) {
        if (taken[j] || !equal[channel][j])
            continue;
        taken[j] = true;
        order[channel] = int(j);
        if (Assign(equal, channel + 1, order, taken))
            return true;
        // Freeing j lets a later channel use it. Example: rows {B0, B1} and {B0}: channel 0 takes
        // B0 and channel 1 finds none, so B0 is freed. Channel 0 then takes B1 and channel 1 takes
        // B0, giving order {1, 0}.
        taken[j] = false;
    }
    return false;
}

} // namespace

std::optional<std::vector<int>> FindChannelOrder(const TComparedFile& a, const TComparedFile& b,
                                                 std::int64_t offset, std::uint64_t first,
                                                 std::uint64_t count, int channels) {
    // Fewer than two channels have no other order to find.
    if (channels < 2 || channels > MostReorderedChannels)
        return std::nullopt;
    const std::size_t n = std::size_t(channels);
    std::vector<std::vector<bool>> equal(n, std::vector<bool>(n, true));
    // A's channel is still possible while some B channel equals it so far.
    const auto possible = [&] {
        for (const auto& row : equal)
            if (std::none_of(row.begin(), row.end(), [](bool e) { return e; }))
                return false;
        return true;
    };
    TFrameValues valuesA(*a.Samples), valuesB(*b.Samples);
    constexpr std::size_t Block = 32768;
    for (std::uint64_t done = 0; done < count && possible();) {
        const std::size_t size = std::size_t(std::min<std::uint64_t>(Block, count - done));
        valuesA.Read(std::int64_t(first + done), size);
        valuesB.Read(std::int64_t(first + done) + offset, size);
        done += size;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                if (!equal[i][j])
                    continue;
                const double* x = valuesA.Channel(int(i));
                const double* y = valuesB.Channel(int(j));
                for (std::size_t k = 0; k < size; ++k)
                    if (!Equal(x[k], y[k])) {
                        equal[i][j] = false;
                        break;
                    }
            }
    }
    std::vector<int> order(n, -1);
    std::vector<bool> taken(n, false);
    if (!Assign(equal, 0, order, taken))
        return std::nullopt;
    return order;
}
