/*
 * Spends what a player holds in a session and records what comes of it: techs, resource sales,
 * supercamp levels, digs, arena rewards, powers and check-ins. The spending methods test their
 * preconditions first and change the player's or the session's state afterwards, so a refused
 * purchase costs nothing. Selling goes through one row of bonuses for each kind of resource, which
 * both the price and the list of its modifiers read. Digs started and arenas completed are kept on
 * the session, while powers are held by the player beyond it, with a status for each location
 * here.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"

// Purchases, selling, powers and check-ins.

namespace quorvel {
namespace {

// The sources that raise the sell price of one kind of resource, and the heading its sales are
// booked under. Price and modifier list both read the row, so they can't disagree on which sources
// count.
struct SellRow {
    KelvTechType Tech;
    KelvAPType Advancement;
    KelvArtifactID Artifact;
    ClanWarRewardType ClanReward;
    KelvMoneySource Source;
};

SellRow RowOf(KelvResourceKind kind) {
    switch (kind) {
        case KelvResourceKind::Ore:
            return {KelvTechType::OreSellValues, KelvAPType::OreSellValuesIncreased, KelvArtifactID::OreSellValues,
                    ClanWarRewardType::OreSellPrices, KelvMoneySource::SellingOre};
        case KelvResourceKind::Alloy:
            return {KelvTechType::AlloySellValues, KelvAPType::AlloySellValuesIncreased,
                    KelvArtifactID::AlloySellValues, ClanWarRewardType::AlloySellPrices,
                    KelvMoneySource::SellingAlloys};
        // Items leave the switch and take the row after it, which also gives the function a result
        // for a value outside the enumerators.
        case KelvResourceKind::Item: break;
    }
    return {KelvTechType::ItemSellValues, KelvAPType::ItemSellValuesIncreased, KelvArtifactID::ItemSellValues,
            ClanWarRewardType::ItemSellPrices, KelvMoneySource::SellingItems};
}

}  // namespace

void KelvSessionPlayer::PurchaseTech(const std::shared_ptr<const KelvTech>& tech, bool free) {
    // The tech must be the very object that the level holds under this ID: the pointers are
    // compared, so an equal copy is refused.
    const auto levelTech = Level().Techs.find(tech->ID);
    Assert::Fatal(levelTech != Level().Techs.end(), "ID");
    Assert::Fatal(levelTech->second == tech, "tech");
    if (!free) {
        // Every resource of the price is checked before one is taken, so a shortage in the last
        // leaves the first untouched.
        for (const auto& [res, amount] : tech->ActualCost(*this)) {
            if (amount > SharedUtility::ValueOrZero(Resources, res)) {
                throw std::runtime_error("Insufficient resources");
            }
        }
    }
    KelvTechList& list = SharedUtility::GetOrAdd(Techs, tech->Type, [] { return KelvTechList::Create(); });
    Assert::Fatal(!list.List.contains(tech->ID), "Already bought");
    if (!free) {
        // Paid before the tech joins the list, so its own effect can't enter into its price.
        for (const auto& [res, amount] : tech->ActualCost(*this)) {
            Resources[res] -= amount;
        }
    }
    list.List.emplace(tech->ID, tech);
    // Without this, `TechsValue` would go on returning the sum kept from before the purchase, and
    // the automatic buying would weigh its old candidates.
    TechsChanged();
    // Told last, so that a listener finds the tech owned and paid for.
    if (_session->TechPurchasedOpt) {
        _session->TechPurchasedOpt(PlayerID, *tech);
    }
}

bool KelvSessionPlayer::OwnsTech(const KelvTech& tech) const {
    const auto list = Techs.find(tech.Type);
    return list != Techs.end() && list->second.List.contains(tech.ID);
}

// The bonuses add up rather than compound. `ignoreAdvancements` leaves out artifacts and clan
// rewards as well, so that techs alone remain.
double KelvSessionPlayer::SellMultiplier(KelvResourceType resource, bool ignoreAdvancements) const {
    const SellRow row = RowOf(KelvResource::Get(resource).Kind);
    double multiplier = TechsValue(row.Tech);
    if (!ignoreAdvancements) {
        multiplier += _player->GetAdvancementValue(row.Advancement) + _player->GetArtifactValue(row.Artifact) +
                      _player->GetClanRewardValue(row.ClanReward);
    }
    return multiplier;
}

double KelvSessionPlayer::ActualSellPrice(KelvResourceType resource, bool ignoreAdvancements) const {
    // With a base price of 10, a tech bonus of 0.5 and an advancement bonus of 0.2, a unit sells
    // for 10 * (1 + 0.7) = 17, or for 15 when advancements are ignored.
    return Level().BaseSellPrice(resource) * (1 + SellMultiplier(resource, ignoreAdvancements));
}

void KelvSessionPlayer::SellResource(KelvResourceType res, double amount) {
    Assert::Fatal(amount <= SharedUtility::ValueOrZero(Resources, res), "Not enough");
    Resources[res] -= amount;
    AwardMoney(ActualSellPrice(res, false) * amount, RowOf(KelvResource::Get(res).Kind).Source);
    Stats.NumberOfEachResourceSold[res] += amount;
}

void KelvSessionPlayer::SellPriceModifiers(KelvResourceKind kind, const ModifierAdd& add) const {
    const SellRow row = RowOf(kind);
    _player->AdvancementModifier(row.Advancement, add);
    _player->ArtifactModifier(row.Artifact, add);
    TechModifiers(row.Tech, add);
    _player->ClanRewardModifier(row.ClanReward, add);
}

void KelvSessionPlayer::OreSellPriceModifiers(const ModifierAdd& add) const {
    SellPriceModifiers(KelvResourceKind::Ore, add);
}

void KelvSessionPlayer::AlloySellPriceModifiers(const ModifierAdd& add) const {
    SellPriceModifiers(KelvResourceKind::Alloy, add);
}

void KelvSessionPlayer::ItemSellPriceModifiers(const ModifierAdd& add) const {
    SellPriceModifiers(KelvResourceKind::Item, add);
}

// Nothing is returned when the level has no supercamp, the player has none yet, or the last level
// is reached. Rows count from 0, so the row numbered by the current level prices the next one:
// with 5 rows, level 2 reads the third row, level 4 the last, and level 5 has no upgrade.
std::optional<double> KelvSessionPlayer::CostToUpgradeSuperCamp() const {
    const auto& data = Level().SupercampData;
    if (!data || SupercampLevel == 0 || SupercampLevel >= static_cast<int>(data->size())) {
        return std::nullopt;
    }
    return std::abs((*data)[static_cast<std::size_t>(SupercampLevel)].first *
                    KelvAssetArmyCamp::CostToUpgradeMultiplier(*this));
}

void KelvSessionPlayer::UpgradeSuperCamp() {
    // Priced before the level rises, since the level picks the row.
    const std::optional<double> cost = CostToUpgradeSuperCamp();
    Assert::Fatal(cost.has_value(), "Cannot upgrade");
    Assert::Fatal(Money >= *cost, "Cannot afford upgrade");
    if (*cost > 0) {
        ConsumeMoney(*cost, KelvMoneyDestination::SuperCampUpgrade);
    }
    SupercampLevel += 1;
}

void KelvSessionPlayer::StartDig(const std::string& location, double secondsBehind) {
    // The set belongs to the session, so a location can be dug once in it, whichever player starts
    // the dig.
    if (_session->DigsStarted.contains(location)) {
        throw std::runtime_error("Already dug here");
    }
    const KelvReward* reward = Level().GetReward(location);
    Assert::Fatal(reward && reward->DigSite, "No dig here");
    const KelvDigSite& site = *reward->DigSite;
    const TimeSpan duration = site.ActualDigDuration(*_player);
    Assert::Fatal(site.Cost <= Money, "Can't afford");
    // The dig is handed over before the money is taken and the location marked: if creating it
    // throws, neither has happened.
    _player->StartDig(
        KelvPlayerActiveDigSite::Create(location, *_session, site.Probabilities, duration, secondsBehind));
    if (site.Cost > 0) {
        ConsumeMoney(site.Cost, KelvMoneyDestination::Dig);
    }
    _session->DigsStarted.insert(location);
}

double KelvSessionPlayer::ArenaMultiplier() const {
    return _player->Arena20() ? 1.2 : 1.0;
}

void KelvSessionPlayer::CompleteArena(const KelvArena& arena) {
    Assert::Fatal(!_session->ArenasCompleted.contains(arena.ID), "Arena already completed");
    // Marked before the reward is applied, so the arena already counts as completed while the
    // reward takes effect.
    _session->ArenasCompleted.insert(arena.ID);
    arena.Reward.Apply(*this, ArenaMultiplier());
}

// Shares out the times that each power can still be earned from this level among the locations
// that hold it. If a level grants each power once per location, two locations share a power and
// the player has earned it once, 2 - 1 = 1 is left: the first location listed is available, the
// second is not.
Dictionary<std::string, KelvPowerClaimStatus> KelvSessionPlayer::InitializePowerStatus() const {
    const KelvLocated<KelvPowerType> powers = Level().AllPowersWithLocations();
    Dictionary<KelvPowerType, int> earnable;
    for (const auto& [location, power] : powers) {
        earnable[power] += KelvLevel::TimesCanReceiveEachPowerFromALevel;
    }
    for (auto entry = earnable.begin(); entry != earnable.end(); ++entry) {
        entry.value() -= _player->TimesEarnedPowerFromLevel(entry->first, _session->LevelID);
    }
    Dictionary<std::string, KelvPowerClaimStatus> status;
    for (const auto& [location, power] : powers) {
        // A reference, so that taking one here leaves fewer for the later locations with the same
        // power.
        int& left = earnable[power];
        if (left < 1) {
            status[location] = KelvPowerClaimStatus::AlreadyBeenEarnedTooManyTimes;
        } else {
            left -= 1;
            status[location] = KelvPowerClaimStatus::Available;
        }
    }
    return status;
}

bool KelvSessionPlayer::ClaimPower(const std::string& location) {
    const auto status = PowerStatus.find(location);
    Assert::Fatal(status != PowerStatus.end() && status->second == KelvPowerClaimStatus::NeedsToBeClaimed,
                  "Cannot claim");
    const KelvReward* reward = Level().GetReward(location);
    Assert::Fatal(reward && reward->Power, "Cannot claim");
    const KelvPowerType power = *reward->Power;
    // At the cap nothing changes and the status still says that the power needs claiming, so the
    // call can succeed later, once the player holds fewer.
    if (SharedUtility::ValueOrZero(_player->Powers, power) >= _player->MaxPowersCanHold) {
        return false;
    }
    _player->Powers[power] += 1;
    // The count by level is kept only for a session that has a level ID.
    if (_session->LevelID) {
        _player->GetLevel(*_session->LevelID).PowersEarned[power] += 1;
    }
    PowerStatus[location] = KelvPowerClaimStatus::Earned;
    return true;
}

void KelvSessionPlayer::RecordUsedPower(const std::string& power,
                                        const std::optional<std::string>& argsCommaDelimited) {
    if (!PowersUsed) {
        PowersUsed.emplace();
    }
    // Whole seconds of session age, then the power, then its arguments if given: at age 125.7,
    // power "X" with "3,4" becomes "125,X,3,4".
    std::string entry = fmt::format("{},{}", static_cast<long long>(std::floor(_session->Age)), power);
    if (argsCommaDelimited) {
        entry += "," + *argsCommaDelimited;
    }
    PowersUsed->push_back(std::move(entry));
}

void KelvSessionPlayer::Checkin() {
    const ServerTime now = IdleClock::UtcNowST();
    const double age = std::floor(_session->Age);
    if (!Checkins.empty() && (now.Date() - Checkins.back().EndDate.Date()) < TimeSpan::FromMinutes(3)) {
        // Only the end moves, so one entry can span several check-ins while its start stays.
        Checkins.back().EndDate = now;
        Checkins.back().EndAge = age;
        return;
    }
    Checkins.push_back({now, now, age, age});
}

const KelvResourceStats& KelvSessionPlayer::ResourceStats(std::optional<KelvResourceType> emphasize,
                                                          bool includeFromCaches) {
    const std::string key = (emphasize ? KelvResource::Get(*emphasize).Name : std::string("noemph")) + "_" +
                            (includeFromCaches ? "True" : "False");
    // Figures are kept only while the session's age stands still. A returned reference therefore
    // lasts until a call at another age clears the cache, and must not be held across steps.
    if (_session->Age != _resourceStatsAge) {
        _resourceStatsCache.clear();
    }
    if (const auto found = _resourceStatsCache.find(key); found != _resourceStatsCache.end()) {
        return found->second;
    }
    _resourceStatsAge = _session->Age;
    return _resourceStatsCache.emplace(key, KelvResourceStats(*this, false, emphasize, includeFromCaches))
        .first->second;
}

GameColor KelvSessionPlayer::OpponentColor(GameColor ourColor) const {
    Assert::Fatal(PlayerID != KelvSession::LocalPlayerID, "local");
    // Opponents' IDs run downwards from -1000: -1003 gives index 3. An opponent whose index is
    // that of our own colour takes the last base colour instead, so the two can be told apart.
    const int index = -PlayerID.GetValue() - 1000;
    if (index == ourColor.Index) {
        return GameColor::BaseColors().back();
    }
    return GameColor::FromIndex(index);
}

}  // namespace quorvel
