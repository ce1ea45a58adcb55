#pragma once
// Whether B holds A's channels in another order: which of B's channels equals each of A's
// exactly over the compared frames.

#include <cstdint>
#include <optional>
#include <vector>

#include "compare/ComparedFile.h"

// B's channel holding each of A's channels (a permutation), when every one of A's channels is
// found in B; none when some is not. Both files must have `channels` channels; more than
// MostChannels are not looked at.
std::optional<std::vector<int>> FindChannelOrder(const TComparedFile& a, const TComparedFile& b,
                                                 std::int64_t offset, std::uint64_t first,
                                                 std::uint64_t count, int channels);

constexpr int MostReorderedChannels = 8;
