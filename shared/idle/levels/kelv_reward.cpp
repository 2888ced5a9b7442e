/*
 * Turns the base amounts stored in a level's rewards into what a given player receives, and lists
 * the bonuses behind those figures. Caches add their bonuses into one multiplier per kind of
 * goods, while a dig site multiplies its time reductions one after another. Each calculation has a
 * matching modifiers function that reports the same sources one by one through a callback, so a
 * source added to one must be added to the other. The reward helpers at the end work on copies and
 * leave the original as it was.
 */
#include "shared/idle/levels/kelv_reward.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

// The part of the multiplier shared by money, resources and armies. Bonuses add up rather than
// compound: 0.2 from techs and 0.1 from the artifact give 1.3.
double KelvCache::BaseMultiplier(const KelvSessionPlayer& player) {
    return 1 + player.TechsValue(KelvTechType::CacheProduction) +
           player.Player().GetArtifactValue(KelvArtifactID::AllCachesIncreased);
}

double KelvCache::ActualMoneyMultiplier(const KelvSessionPlayer& player) {
    return BaseMultiplier(player) + player.Player().GetAdvancementValue(KelvAPType::CacheMoneyIncreased) +
           player.Player().GetArtifactValue(KelvArtifactID::CacheMoneyIncreased);
}

double KelvCache::ActualResourceMultiplier(const KelvSessionPlayer& player) {
    return BaseMultiplier(player) + player.Player().GetAdvancementValue(KelvAPType::CacheResourceIncreased) +
           player.Player().GetArtifactValue(KelvArtifactID::CacheResourcesIncreased);
}

// Armies have one source more than money and resources, the clan reward, and ArmyModifiers lists
// it too.
double KelvCache::ActualArmiesMultiplier(const KelvSessionPlayer& player) {
    return BaseMultiplier(player) + player.Player().GetAdvancementValue(KelvAPType::CacheArmiesIncreased) +
           player.Player().GetArtifactValue(KelvArtifactID::CacheArmiesIncreased) +
           player.Player().GetClanRewardValue(ClanWarRewardType::IncreasedCacheArmies);
}

// Rounds down: a base of 15 at a multiplier of 1.25 is 18.75 and gives 18.
double KelvCache::ActualMoney(const KelvSessionPlayer& player) const {
    return std::floor(Money * ActualMoneyMultiplier(player));
}

double KelvCache::ActualArmies(const KelvSessionPlayer& player) const {
    return std::floor(Armies * ActualArmiesMultiplier(player));
}

// A resource that the cache does not hold counts as 0, so callers may ask for one without looking
// first.
double KelvCache::ActualResources(KelvResourceType res, const KelvSessionPlayer& player) const {
    const auto found = Resources.find(res);
    return std::floor((found == Resources.end() ? 0 : found->second) * ActualResourceMultiplier(player));
}

// The result can be fractional again, because the multiplier comes after the rounding: 15 armies
// at 1.25 are cut to 18, and a multiplier of 1.25 then awards 22.5.
void KelvCache::Apply(KelvSessionPlayer& player, double multiplier) const {
    player.AwardMoney(ActualMoney(player) * multiplier, KelvMoneySource::Cache);
    player.AwardArmies(ActualArmies(player) * multiplier, KelvArmySource::Cache);
    for (const auto& [res, base] : Resources) {
        const double amount = ActualResources(res, player) * multiplier;
        player.AwardResources(res, amount);
        // The statistic takes the amount after both multipliers, the same figure that was handed
        // to AwardResources.
        player.Stats.ResourcesFromCaches[res] += amount;
    }
}

void KelvCache::BaseModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::CacheProduction, add);
    player.Player().ArtifactModifier(KelvArtifactID::AllCachesIncreased, add);
}

void KelvCache::MoneyModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    BaseModifiers(player, add);
    player.Player().AdvancementModifier(KelvAPType::CacheMoneyIncreased, add);
    player.Player().ArtifactModifier(KelvArtifactID::CacheMoneyIncreased, add);
}

void KelvCache::ResourceModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    BaseModifiers(player, add);
    player.Player().AdvancementModifier(KelvAPType::CacheResourceIncreased, add);
    player.Player().ArtifactModifier(KelvArtifactID::CacheResourcesIncreased, add);
}

void KelvCache::ArmyModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    BaseModifiers(player, add);
    player.Player().AdvancementModifier(KelvAPType::CacheArmiesIncreased, add);
    player.Player().ArtifactModifier(KelvArtifactID::CacheArmiesIncreased, add);
    player.Player().ClanRewardModifier(ClanWarRewardType::IncreasedCacheArmies, add);
}

std::string KelvCache::ToString() const {
    std::vector<std::string> resources;
    for (const auto& [res, amount] : Resources) {
        resources.push_back(KelvResource::Get(res).MemberName + " " + SharedUtility::DoubleToString(amount));
    }
    return fmt::format("m={} a={} r={}", SharedUtility::DoubleToString(Money), SharedUtility::DoubleToString(Armies),
                       SharedUtility::JoinStrings(resources, ","));
}

// Each reduction takes its share of what the earlier ones left. With 100 minutes, a = 0.5, c =
// 0.1, h = 0.1 and n = 1, the time goes 50, 45, 40.5 and then 32.4 minutes.
TimeSpan KelvDigSite::ActualDigDuration(const KelvPlayer& player) const {
    const double a = player.GetAdvancementValue(KelvAPType::DigSpeed);
    const double c = player.GetClanRewardValue(ClanWarRewardType::FasterDigTimes);
    const double h = player.Dig10() ? 0.1 : 0;
    const int n = player.SAFasterDigging;
    // With no reduction the stored span is returned as it is, without a trip through
    // floating-point minutes.
    if (a == 0 && c == 0 && h == 0 && n == 0) {
        return DigDuration;
    }
    double minutes = (1 - h) * ((1 - c) * ((1 - a) * DigDuration.TotalMinutes()));
    for (int i = 0; i < n; ++i) {
        minutes *= 0.8;
    }
    return TimeSpan::FromMinutes(minutes);
}

// Reports reductions as fractions, so the 0.1 and 0.2 here must agree with the 0.1 and the factor
// 0.8 in ActualDigDuration. A player with several super-ascend reductions gets one entry for each.
void KelvDigSite::DigDurationModifiers(const KelvPlayer& player, const ModifierAdd& add) {
    player.AdvancementModifier(KelvAPType::DigSpeed, add);
    player.ClanRewardModifier(ClanWarRewardType::FasterDigTimes, add);
    if (player.Dig10()) {
        add("Hardened Level Reward", 0.1);
    }
    for (int i = 0; i < player.SAFasterDigging; ++i) {
        add("Super Ascend Reward", 0.2);
    }
}

// The copy is shallow: it shares the recipe pointer with the original and differs only in the
// asset it points to.
KelvReward KelvReward::WithAsset(std::shared_ptr<KelvAsset> asset) const {
    KelvReward copy = *this;
    copy.Asset = std::move(asset);
    return copy;
}

KelvReward KelvReward::WithRecipe(std::shared_ptr<const KelvRecipe> recipe) const {
    KelvReward copy = *this;
    copy.Recipe = std::move(recipe);
    return copy;
}

// Passing an empty optional gives a copy without a power.
KelvReward KelvReward::WithPower(std::optional<KelvPowerType> power) const {
    KelvReward copy = *this;
    copy.Power = power;
    return copy;
}

// Fields not named here fall back to their empty defaults, so a field added to KelvReward is
// dropped by this method until it is listed.
KelvReward KelvReward::WithoutConsumables() const {
    return {.MoneyPerSec = MoneyPerSec, .Asset = Asset, .Arena = Arena, .DigSite = DigSite};
}

std::string KelvReward::ToString() const {
    return fmt::format("mps={} asset={} rec={} cache={} arena={} pow={} dig={} atk={}",
                       SharedUtility::DoubleToString(MoneyPerSec), Asset ? Asset->ToString() : "",
                       Recipe ? Recipe->ToString() : "", Cache ? Cache->ToString() : "", Arena ? "KelvArena" : "",
                       Power ? EnumName(*Power) : "", DigSite ? "KelvDigSite" : "", Attack ? EnumName(*Attack) : "");
}

}  // namespace quorvel
