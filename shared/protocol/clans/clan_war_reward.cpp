/*
 * Reads and writes clan war rewards as JSON, words them for display, and packs an active reward
 * into a short text of expiry and value. Deserialize and SerializeList mirror each other, so a
 * change to the members of one needs the same change in the other. The reward's type picks the
 * sentence, and its value fills in the sentence's placeholders.
 */
#include "shared/protocol/clans/clan_war_reward.hpp"

#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {
namespace {

using namespace JsonValueUtility;

// Reward types travel by enumerator name, so renaming an enumerator changes the JSON format. One
// unknown name throws, which fails the whole list being read.
ClanWarRewardType ParseType(const std::string& name) {
    if (const auto type = ParseEnumName<ClanWarRewardType>(name)) {
        return *type;
    }
    throw JsonValueException("Unknown clan war reward " + name);
}

// Patterns may use only the placeholders percent, count and s, which RewardDescription supplies;
// another name would make the formatting throw.
std::string_view DescriptionPattern(ClanWarRewardType type) {
    using enum ClanWarRewardType;
    switch (type) {
        case APBoost: return "AP received from levels increased by {percent} for two weeks";
        case BattleProtection: return "Attacks against you in Idle battles reduced by {percent} for two weeks";
        case ChallengeLevelArmyCampBoost: return "Army camps boosted by {percent} in challenge levels for two weeks";
        case MercenaryDiscount: return "Mercenaries are {percent} cheaper for two weeks";
        case OreSellPrices: return "Ore sell values increased by {percent} for two weeks";
        case AlloySellPrices: return "Alloy sell values increased by {percent} for two weeks";
        case ItemSellPrices: return "Item sell values increased by {percent} for two weeks";
        case IncreasedCacheArmies: return "Armies received from caches increased by {percent} for two weeks";
        case FasterDigTimes: return "Reduced artifact dig times by {percent} for two weeks";
        case DecreasedArtifactCooldownTime: return "Reduced artifact cooldown time by {percent} for two weeks";
        case PoorArtifact: return "{count} poor artifact{s}";
        case CommonArtifact: return "{count} common artifact{s}";
        case UncommonArtifact: return "{count} uncommon artifact{s}";
        case RareArifact: return "{count} rare artifact{s}";
        case EpicArtifact: return "{count} epic artifact{s}";
        case LegendaryArtifact: return "{count} legendary artifact{s}";
        case FreeCoins: return "{count} coins distributed evenly among your clan";
        case EveryPower: return "{count} of every Idle power";
        case MultiLevelPower: return "{count} multi-level power{s}";
        case InspireMercsPower: return "{count} inspire mercenaries power{s}";
        case TimeWarpPower: return "{count} time warp power{s}";
        case FreeCachePower: return "{count} free cache power{s}";
    }
    // Reached only by a value that is none of the enumerators above. The switch has no default,
    // which lets compilers warn when a new type lacks a pattern.
    throw std::logic_error("rewardtype");
}

}  // namespace

ClanWarReward ClanWarReward::Deserialize(const JsonValue& json) {
    ClanWarReward reward;
    // The presence of RankMin alone decides the kind: an object with it must also have RankMax,
    // and one without it must have NumTerritories. If both kinds are present, NumTerritories is
    // ignored.
    reward.EarnedFromTerritories = !FindMember(json, "RankMin");
    if (reward.EarnedFromTerritories) {
        reward.NumTerritories = GetIntOrThrow(json, "NumTerritories");
    } else {
        reward.RankMin = GetIntOrThrow(json, "RankMin");
        reward.RankMax = GetIntOrThrow(json, "RankMax");
    }
    reward.Type = ParseType(GetStringOrThrow(json, "Type"));
    reward.Value = GetDoubleOrThrow(json, "Value");
    return reward;
}

std::vector<ClanWarReward> ClanWarReward::DeserializeList(const JsonValue& array) {
    std::vector<ClanWarReward> rewards;
    for (const JsonValue& json : AsArrayOfObjectsOrThrow(array)) {
        rewards.push_back(Deserialize(json));
    }
    return rewards;
}

std::string ClanWarReward::SerializeList(const std::vector<ClanWarReward>& rewards) {
    std::string json = "[";
    for (const ClanWarReward& reward : rewards) {
        // Only the opening bracket is there before the first reward, so a longer text means a
        // comma is due.
        if (json.size() > 1) {
            json += ",";
        }
        // Doubled braces print as single ones. This step opens the object and leaves it unfinished
        // after a comma; the next one adds the shared members and closes it.
        json += reward.EarnedFromRank() ? fmt::format(R"({{"RankMin":{},"RankMax":{},)", reward.RankMin, reward.RankMax)
                                        : fmt::format(R"({{"NumTerritories":{},)", reward.NumTerritories);
        json += fmt::format(R"("Type":"{}","Value":{}}})", EnumName(reward.Type), reward.Value);
    }
    return json + "]";
}

std::string ClanWarReward::RewardDescription() const {
    // The pattern is chosen at run time, hence fmt::runtime. All three arguments are passed
    // whatever the pattern uses, as fmt ignores spare ones. A Value of 0.25 reads as 25% in a
    // percentage pattern, while 3 gives "3 rare artifacts" and exactly 1 drops the plural s.
    return fmt::format(fmt::runtime(DescriptionPattern(Type)),
                       fmt::arg("percent", ZkUtility::FormatFloat(Value * 100, 0) + "%"),
                       fmt::arg("count", SharedUtility::DoubleToString(Value)), fmt::arg("s", Value == 1 ? "" : "s"));
}

// The expiry comes first, in milliseconds, then a bar and the value: "1700000000000|0.25".
// Deserialize splits at the first bar.
std::string ClanWarActiveReward::Serialize() const {
    return fmt::format("{}|{}", SharedUtility::MillisecondsSinceEpoch(ExpirationDate),
                       SharedUtility::DoubleToString(Value));
}

ClanWarActiveReward ClanWarActiveReward::Deserialize(std::string_view raw) {
    const std::size_t bar = raw.find('|');
    if (bar == std::string_view::npos) {
        // Text without a bar is not an error: it yields a fixed date in the past and leaves Value
        // at its default.
        return {.ExpirationDate = DateTime::FromCivil({2020, 1, 1}, DateTimeKind::Unspecified)};
    }
    const std::int64_t expiry = SharedUtility::ParseLong(raw.substr(0, bar));
    // A value that cannot be parsed becomes 0, and the expiry is kept.
    return {.Value = SharedUtility::ParseDoubleOr(raw.substr(bar + 1), 0),
            .ExpirationDate = SharedUtility::DateFromMillisecondsSinceEpoch(expiry, true)};
}

}  // namespace quorvel
