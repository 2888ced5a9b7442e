#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "shared/foundation/core/guid.hpp"

namespace quorvel {

/// A raw value that names one kind of thing and converts to nothing by accident. Ids are sparse labels, never
/// indexes; they are ordered only so that they can be sorted and used as keys.
template <class Tag, class Raw = std::int32_t>
class StrongID {
public:
    using RawType = Raw;

    constexpr StrongID() = default;
    constexpr explicit StrongID(Raw id) : _id(std::move(id)) {}

    constexpr Raw GetValue() const { return _id; }
    constexpr explicit operator Raw() const { return _id; }
    std::string ToString() const { return fmt::format("{}", _id); }

    auto operator<=>(const StrongID&) const = default;

private:
    Raw _id{};
};

using LadderIDType = StrongID<struct LadderIDTag>;
using LadderSeasonIDType = StrongID<struct LadderSeasonIDTag>;
using LadderGameIDType = StrongID<struct LadderGameIDTag>;
using LadderTeamIDType = StrongID<struct LadderTeamIDTag>;
using TemplateIDType = StrongID<struct TemplateIDTag>;
using MapIDType = StrongID<struct MapIDTag>;
using MapFamilyIDType = StrongID<struct MapFamilyIDTag>;
using TerritoryIDType = StrongID<struct TerritoryIDTag>;
using BonusIDType = StrongID<struct BonusIDTag>;
using DistributionIDType = StrongID<struct DistributionIDTag>;
using PlayerIDType = StrongID<struct PlayerIDTag>;
using TeamIDType = StrongID<struct TeamIDTag>;
using GameIDType = StrongID<struct GameIDTag>;
using CardIDType = StrongID<struct CardIDTag>;
using DiscussionIDType = StrongID<struct DiscussionIDTag>;
using ClanIDType = StrongID<struct ClanIDTag>;
using ModIDType = StrongID<struct ModIDTag>;
using KelvLevelIDType = StrongID<struct KelvLevelIDTag>;
using KelvChallengeLevelIDType = StrongID<struct KelvChallengeLevelIDTag>;

/// A seat of a template, a custom scenario or a single-player level.
using SlotType = StrongID<struct SlotTag>;
/// A position in a game's sequence of turns, as the history views count it.
using TurnCounter = StrongID<struct TurnCounterTag>;
/// One card in a hand, where `CardIDType` is its kind.
using CardInstanceIDType = StrongID<struct CardInstanceIDTag, Guid>;
/// The older, numeric form of `KelvSessionIDTypeNew`.
using KelvSessionIDType = StrongID<struct KelvSessionIDTag, std::int64_t>;
using KelvSessionIDTypeNew = StrongID<struct KelvSessionIDNewTag, std::string>;
using SPELevelIDType = StrongID<struct SPELevelIDTag, std::string>;

}  // namespace quorvel

template <class Tag, class Raw>
struct std::hash<quorvel::StrongID<Tag, Raw>> {
    // An integer is its own standard hash, and a `Dictionary` looks only at the low bits: two runs of ids that
    // overlap there, as on a map that was drawn in pieces, would make every lookup a long search. So spread them.
    // The golden ratio spreads a run of ids evenly over the top bits of the product, whatever the number of buckets;
    // the bits in between cluster on some sizes (a long search in every lookup on 40,000 territories), so the top
    // bits are turned round to become the low ones.
    std::size_t operator()(const quorvel::StrongID<Tag, Raw>& id) const {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
        return static_cast<std::size_t>(ReverseBits(std::hash<Raw>()(id.GetValue()) * kGoldenRatio));
    }

private:
    static constexpr std::uint64_t ReverseBits(std::uint64_t bits) {
        bits = (bits >> 1 & 0x5555555555555555) | (bits & 0x5555555555555555) << 1;
        bits = (bits >> 2 & 0x3333333333333333) | (bits & 0x3333333333333333) << 2;
        bits = (bits >> 4 & 0x0F0F0F0F0F0F0F0F) | (bits & 0x0F0F0F0F0F0F0F0F) << 4;
        bits = (bits >> 8 & 0x00FF00FF00FF00FF) | (bits & 0x00FF00FF00FF00FF) << 8;
        bits = (bits >> 16 & 0x0000FFFF0000FFFF) | (bits & 0x0000FFFF0000FFFF) << 16;
        return bits >> 32 | bits << 32;
    }
};

template <class Tag, class Raw>
struct fmt::formatter<quorvel::StrongID<Tag, Raw>> : fmt::formatter<Raw> {
    auto format(const quorvel::StrongID<Tag, Raw>& id, format_context& context) const {
        return formatter<Raw>::format(id.GetValue(), context);
    }
};
