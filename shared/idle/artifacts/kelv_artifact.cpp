/*
 * Defines the artifact kinds with their strength per rarity, and runs an artifact's life from
 * grant through equipping, activation and upgrading. A static table is expanded once into
 * templates, which supply the values and texts. Each activation method accepts certain kinds,
 * applies their effect to the session and starts a cooldown through `Activate`; `Tick` later
 * clears the cooldown and completes a pending upgrade. The player's methods move shared artifacts
 * between the equipped slots and the inventory, where an artifact must be in exactly one of the
 * two and empty slots hold placeholder artifacts.
 */
#include "shared/idle/artifacts/kelv_artifact.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

using ID = KelvArtifactID;

// One kind of artifact as written in the table. `Common` is the strength at Common rarity, from
// which the others are derived; `Later` replaces the derived strengths of the five rarities above
// Common. Fractions such as 0.03 are shares, shown through `<value%>`, while minutes and counts
// are shown through `<value>`.
struct Row {
    ID Kind;
    bool Active;
    double Common;
    const char* Name;
    const char* Description;
    std::optional<std::array<double, 5>> Later;
};

// Doubling from 0.1 would give 0.2, 0.4, 0.8, 1.6 and 3.2, so the two speed artifacts take this
// flatter curve instead.
constexpr std::array<double, 5> kSpeedy = {0.15, 0.25, 0.35, 0.5, 0.65};

// `KelvArtifactTemplate::All` keeps this order, and a grant without a given kind draws from these
// rows. `Uneqipped` and `Destroyed` have no row, so looking up their template by ID finds nothing.
// The flag after the ID decides whether an artifact can be activated and whether it may sit in
// slot 3.
const Row kRows[] = {
    {ID::Active_AdvanceTimeByMinutes, true, 15, "Time Warp", "Advance time by <value> minutes", {}},
    {ID::Active_FieldHospital,
     true,
     0.03,
     "Field Hospital",
     "Deploy a field hospital that saves <value%> from conquering neighboring territories",
     {}},
    {ID::Active_GetMoneyCache, true, 0.3, "Money Cache", "Instantly get a money cache of size <value%>", {}},
    {ID::Active_GetResourceCache, true, 0.3, "Resource Cache", "Instantly get a resource cache of size <value%>", {}},
    {ID::Active_GetArmyCache, true, 0.2, "Army Cache", "Instantly get an army cache of size <value%>", {}},
    {ID::Active_InspireMercenaries,
     true,
     0.03,
     "Inspire Mercenaries",
     "Get <value%> of mercenaries from a mercenary camp for free",
     {}},
    {ID::Active_MarketRaid, true, 0.15, "Market Raid", "Instantly conduct a market raid of size <value%>", {}},
    {ID::Active_ReduceArmiesNeededToConquerTerritory,
     true,
     0.03,
     "Damage Territory",
     "Reduce armies needed to conquer a territory by <value%>",
     {}},
    {ID::Active_RevealTerritories, true, 4, "Fog Buster", "Reveals <value> fogged territories on the map",
     std::array<double, 5>{8, 14, 24, 50, 64}},
    {ID::Active_SuperchargeArmyCampByMinutes,
     true,
     15,
     "Supercharge Army Camp",
     "Supercharge an army camp for <value> minutes",
     {}},
    {ID::Active_SuperchargeMineByMinutes, true, 15, "Supercharge Mine", "Supercharge a mine for <value> minutes", {}},
    {ID::Active_UpgradeArmyCampForDiscount,
     true,
     0.06,
     "Discount Army Camp",
     "Purchase an army camp upgrade at a <value%> discount",
     {}},
    {ID::Active_UpgradeHospitalForDiscount,
     true,
     0.06,
     "Discount Hospital",
     "Purchase a hospital upgrade at a <value%> discount",
     {}},
    {ID::Active_UpgradeMineForDiscount,
     true,
     0.06,
     "Discount Mine",
     "Purchase a mine upgrade at a <value%> discount",
     {}},
    {ID::Active_TripleStrike,
     true,
     0.1,
     "Triple Strike",
     "Conquer a territory you have three or more borders to at a <value%> discount",
     {}},
    {ID::Active_QuadrupleStrike,
     true,
     0.12,
     "Quadruple Strike",
     "Conquer a territory you have four or more borders to at a <value%> discount",
     {}},
    {ID::AllCachesIncreased,
     false,
     0.008,
     "Cache Boost",
     "Money, armies, and resources received from all caches increased by <value%>",
     {}},
    {ID::AlloySellValues, false, 0.07, "Alloy Values", "Alloy sell value increased by <value%>", {}},
    {ID::ArmyCampUpgradeDiscount,
     false,
     0.015,
     "Army Camp Discount",
     "Reduces cost of upgrading army camps by <value%>",
     {}},
    {ID::ArmyCampProduction, false, 0.1, "Army Camp Boost", "Increases armies produced by army camps by <value%>", {}},
    {ID::CacheArmiesIncreased,
     false,
     0.02,
     "Army Cache Boost",
     "Increases armies received from all caches by <value%>",
     {}},
    {ID::CacheMoneyIncreased,
     false,
     0.04,
     "Money Cache Boost",
     "Increases money received from all caches by <value%>",
     {}},
    {ID::CacheResourcesIncreased,
     false,
     0.1,
     "Resource Cache Boost",
     "Increases resources received from all caches by <value%>",
     {}},
    {ID::CraftDouble,
     false,
     0.015,
     "Craft Double",
     "<value%> chance of crafters producing two items instead of one",
     {}},
    {ID::CrafterIngredientsReducedBy, false, 0.01, "Efficient Crafters", "Crafter ingredients reduced by <value%>", {}},
    {ID::CrafterSpeedIncreasedBy, false, 0.1, "Speedy Crafters", "Crafters work <value%> faster", kSpeedy},
    {ID::DraftsIncreasedBy, false, 0.04, "Draft Boost", "Draft values increased by <value%>", {}},
    {ID::HospitalUpgradeDiscount,
     false,
     0.015,
     "Hospital Discount",
     "Reduces the cost of upgrading hospitals by <value%>",
     {}},
    {ID::HospitalSaveAdditional, false, 0.02, "Hospital Boost", "Armies saved by hospitals increased by <value%>",
     std::array<double, 5>{0.04, 0.08, 0.1, 0.12, 0.14}},
    {ID::ItemSellValues, false, 0.04, "Item Values", "Item sell values increased by <value%>", {}},
    {ID::MaxIdleTime, false, 20, "Idle Time", "Increase your maximum idle time by <value> minutes", {}},
    {ID::MercenaryDiscount, false, 0.02, "Mercenary Discount", "Decrease cost of mercenaries by <value%>", {}},
    {ID::MineUpgradeDiscount, false, 0.025, "Mine Discount", "Reduces the cost of upgrading mines by <value%>", {}},
    {ID::MoneyFromBonuses,
     false,
     0.1,
     "Bonus Money Boost",
     "Increases the money received from bonuses by <value%>",
     {}},
    {ID::MoneyFromTerritories,
     false,
     0.25,
     "Territory Money Boost",
     "Increases the money received from territories by <value%>",
     {}},
    {ID::OreSellValues, false, 0.09, "Ore Values", "Ore sell values increased by <value%>", {}},
    {ID::MineProduction, false, 0.035, "Mine Boost", "Ore received from mines increased by <value%>", {}},
    {ID::SmeltDouble,
     false,
     0.015,
     "Smelt Double",
     "<value%> chance of smelters producing two alloys instead of one",
     {}},
    {ID::SmelterIngredientsReduced, false, 0.01, "Efficient Smelters", "Smelter ingredients reduced by <value%>", {}},
    {ID::SmelterSpeedIncreased, false, 0.1, "Speedy Smelters", "Smelters work <value%> faster", kSpeedy},
    {ID::TechDiscount, false, 0.015, "Tech Discount", "Reduces requirements of techs by <value%>", {}},
};

// Expands each row into seven strengths, indexed from Poor upwards: half of Common, Common itself,
// then five from `Later` or by doubling.
std::vector<KelvArtifactTemplate> BuildTemplates() {
    std::vector<KelvArtifactTemplate> all;
    for (const Row& row : kRows) {
        KelvArtifactTemplate t{row.Kind, row.Active, row.Name, row.Description, {}};
        t.Values[0] = row.Common * 0.5;
        t.Values[1] = row.Common;
        for (std::size_t i = 0; i < 5; ++i) {
            // `2 << i` runs through 2, 4, 8, 16 and 32. Time Warp, with 15 at Common, thus gets
            // 7.5, 15, 30, 60, 120, 240 and 480 minutes.
            t.Values[i + 2] = row.Later ? (*row.Later)[i] : row.Common * static_cast<double>(2 << i);
        }
        all.push_back(std::move(t));
    }
    return all;
}

}  // namespace

std::string RarityName(KelvArtifactRarity rarity) {
    return EnumName(rarity);
}

std::string ArtifactIDName(KelvArtifactID id) {
    return EnumName(id);
}

// Takes a raw number, so that an ID from outside can be checked before it is used as an
// enumerator. The placeholder and destroyed kinds give false, as they have no template.
bool IsArtifactKind(int id) {
    return KelvArtifactTemplate::TryGetByID(static_cast<KelvArtifactID>(id)) != nullptr;
}

bool IsArtifactRarity(int rarity) {
    return rarity >= static_cast<int>(KelvArtifactRarity::Poor) &&
           rarity <= static_cast<int>(KelvArtifactRarity::Insane);
}

const std::vector<KelvArtifactTemplate>& KelvArtifactTemplate::All() {
    // Built on the first call and not changed afterwards, so the pointers and references that the
    // lookups hand out stay valid until the program ends.
    static const std::vector<KelvArtifactTemplate> all = BuildTemplates();
    return all;
}

const KelvArtifactTemplate* KelvArtifactTemplate::TryGetByID(KelvArtifactID id) {
    for (const KelvArtifactTemplate& t : All()) {
        if (t.ID == id) {
            return &t;
        }
    }
    return nullptr;
}

// For callers that count on the kind having a template; where a missing one is an ordinary case,
// `TryGetByID` returns null instead.
const KelvArtifactTemplate& KelvArtifactTemplate::GetByID(KelvArtifactID id) {
    const KelvArtifactTemplate* t = TryGetByID(id);
    if (!t) {
        throw std::runtime_error("No artifact " + ArtifactIDName(id));
    }
    return *t;
}

// A share is multiplied by 100 and gets a percent sign, so 0.03 is shown as 3 percent, while
// `<value>` takes the number unscaled. The two placeholders do not overlap, so the first
// replacement leaves the second one intact.
std::string KelvArtifactTemplate::Description(KelvArtifactRarity rarity) const {
    std::string text =
        ReplaceAll(DescriptionTemplate, "<value%>", ZkUtility::FormatFloat(Value(rarity) * 100, 2) + "%");
    return ReplaceAll(text, "<value>", ZkUtility::FormatFloat(Value(rarity), 2));
}

TimeSpan KelvArtifactTemplate::ActiveCooldown(const KelvPlayer& player) {
    // The clan reward is a fraction taken off the 16 hours: a reward of 0.25 leaves 12 hours.
    return TimeSpan::FromHours(16 * (1 - player.GetClanRewardValue(ClanWarRewardType::DecreasedArtifactCooldownTime)));
}

// Reports the same clan reward that `ActiveCooldown` applies. Keep the two in step, or the listed
// modifiers no longer explain the cooldown.
void KelvArtifactTemplate::CooldownModifiers(const KelvPlayer& player, const ModifierAdd& add) {
    player.ClanRewardModifier(ClanWarRewardType::DecreasedArtifactCooldownTime, add);
}

std::shared_ptr<KelvArtifact> KelvArtifact::Create(KelvArtifactID id, KelvArtifactRarity rarity) {
    auto artifact = std::make_shared<KelvArtifact>();
    artifact->ID = id;
    artifact->Rarity = rarity;
    artifact->Acquired = IdleClock::UtcNowST();
    return artifact;
}

// Makes a new object on each call. Slots and inventory are searched by pointer, so a placeholder
// shared between slots could not be told apart.
std::shared_ptr<KelvArtifact> KelvArtifact::CreateUnequipped() {
    return Create(KelvArtifactID::Uneqipped, KelvArtifactRarity::Poor);
}

double KelvArtifact::Value() const {
    // These cases come before the template lookup because the placeholder and destroyed kinds have
    // no row. An artifact being upgraded counts for nothing until `Tick` completes the upgrade; a
    // cooldown does not affect the value.
    if (IsUpgrading() || IsPlaceholder() || ID == KelvArtifactID::Destroyed) {
        return 0;
    }
    return Template().Value(Rarity);
}

// Ends whatever has run out by the player's clock and returns whether anything changed. Both
// deadlines are checked on each call, so a cooldown and an upgrade can end together.
bool KelvArtifact::Tick(const KelvPlayer& player) {
    const DateTime now = player.GetNowUtc();
    bool changed = false;
    if (CooldownFinishedOpt && now >= CooldownFinishedOpt->Date()) {
        CooldownFinishedOpt.reset();
        changed = true;
    }
    if (UpgradeFinishedOpt && now >= UpgradeFinishedOpt->Date()) {
        UpgradeFinishedOpt.reset();
        // The step stays within the enumeration because `Upgrade` refuses Insane. Clearing the
        // deadline first means that one upgrade raises the rarity just once.
        Rarity = static_cast<KelvArtifactRarity>(static_cast<int>(Rarity) + 1);
        TimesUpgraded += 1;
        changed = true;
    }
    return changed;
}

// Starts the wait and leaves the rarity as it is; `Tick` raises it when the time is up. Both
// refusals come before the change, so a throw leaves the artifact untouched.
void KelvArtifact::Upgrade() {
    if (IsUpgrading()) {
        throw std::runtime_error("Already upgrading");
    }
    if (Rarity == KelvArtifactRarity::Insane) {
        throw std::runtime_error("Already max");
    }
    UpgradeFinishedOpt = IdleClock::UtcNowST().Add(UpgradeTime(Rarity));
}

// The time depends on the rarity being left, so going from Poor to Common takes 6 hours. All six
// steps add up to 18.75 days. Insane has no next step and throws.
TimeSpan KelvArtifact::UpgradeTime(KelvArtifactRarity rarity) {
    switch (rarity) {
        case KelvArtifactRarity::Poor: return TimeSpan::FromHours(6);
        case KelvArtifactRarity::Common: return TimeSpan::FromHours(12);
        case KelvArtifactRarity::Uncommon: return TimeSpan::FromDays(1);
        case KelvArtifactRarity::Rare: return TimeSpan::FromDays(2);
        case KelvArtifactRarity::Epic: return TimeSpan::FromDays(5);
        case KelvArtifactRarity::Legendary: return TimeSpan::FromDays(10);
        default: throw std::runtime_error("Rarity");
    }
}

// Changes nothing, so it can run ahead of an effect that has to come before the cooldown, and then
// again inside `Activate`.
void KelvArtifact::ValidateActivate() const {
    Assert::Fatal(Template().Active, "Passive");
    if (IsCoolingDown()) {
        throw std::runtime_error("Cooling down");
    }
    if (IsUpgrading()) {
        throw std::runtime_error("Upgrading");
    }
}

// Starts the cooldown and nothing else; the effect is up to the caller. It throws for a passive,
// cooling or upgrading artifact, so callers that apply their effect afterwards need no check of
// their own.
void KelvArtifact::Activate(const KelvPlayer& player) {
    ValidateActivate();
    CooldownFinishedOpt = player.GetNowUtcST().Add(KelvArtifactTemplate::ActiveCooldown(player));
}

void KelvArtifact::ActivateOnTerritory(KelvSessionPlayer& sp, TerritoryIDType terr) {
    const double v = Value();
    KelvSession& session = sp.Session();
    // In `ID::Active_FieldHospital` the name before `::` is looked up as a type and finds the
    // alias at the top of the file, while the bare `ID` is this artifact's field.
    switch (ID) {
        case ID::Active_FieldHospital:
            // Checked before `Activate`, so a wrong choice of territory does not cost a cooldown.
            if (!sp.Owns(terr)) {
                throw std::runtime_error("Not owned");
            }
            Activate(sp.Player());
            // There is one field hospital per session player, so a new one replaces the one
            // before.
            sp.FieldHospitalOpt = FieldHospital{terr, v};
            return;
        case ID::Active_ReduceArmiesNeededToConquerTerritory: {
            Activate(sp.Player());
            if (!session.TerritoryDiscountOpt) {
                session.TerritoryDiscountOpt.emplace();
            }
            auto& discounts = *session.TerritoryDiscountOpt;
            const auto old = discounts.find(terr);
            // Discounts on one territory multiply what is left of the price: 0.2 on top of 0.2
            // gives 1 - 0.8 * 0.8 = 0.36, not 0.4. The right side is evaluated first, so `old` is
            // compared with `end()` before the subscript can insert the key.
            discounts[terr] = old == discounts.end() ? v : 1 - (1 - old->second) * (1 - v);
            return;
        }
        case ID::Active_TripleStrike:
        case ID::Active_QuadrupleStrike: {
            const bool triple = ID == ID::Active_TripleStrike;
            // The count is a minimum, so a territory with five owned neighbours suits both
            // strikes.
            if (sp.OwnedNeighbours(terr) < (triple ? 3 : 4)) {
                throw std::runtime_error(triple ? "Not triple" : "Not quadruple");
            }
            Activate(sp.Player());
            sp.ConquerTerritory(terr, false, v);
            return;
        }
        default: throw std::runtime_error("Wrong type");
    }
}

KelvCache KelvArtifact::ActivateCache(KelvSessionPlayer& sp) {
    // The strength is a share of the base cache's seconds. Each case passes the result in the
    // place of its own kind, armies, money or resources, and zero for the other two.
    const double s = Value() * KelvPower::BaseCacheSeconds;
    KelvCache cache;
    switch (ID) {
        case ID::Active_GetMoneyCache:
            cache = KelvPower::GenerateCache(sp, 0, s, 0, RandomUtility::RandomGenerator(), true);
            break;
        case ID::Active_GetResourceCache:
            cache = KelvPower::GenerateCache(sp, 0, 0, s, RandomUtility::RandomGenerator(), true);
            break;
        case ID::Active_GetArmyCache:
            cache = KelvPower::GenerateCache(sp, s, 0, 0, RandomUtility::RandomGenerator(), true);
            break;
        default: throw std::runtime_error("Wrong type");
    }
    // Comes before `Apply`, so an artifact that is cooling down or upgrading throws before the
    // player receives the cache. The returned cache has already been applied.
    Activate(sp.Player());
    cache.Apply(sp, 1);
    return cache;
}

void KelvArtifact::ActivateOnSession(KelvSessionPlayer& sp, bool isBattle) {
    const double v = Value();
    switch (ID) {
        case ID::Active_RevealTerritories:
            Activate(sp.Player());
            // The number of territories is whole; Fog Buster at Poor, 4 * 0.5, reveals 2.
            KelvPower::ApplyRemoveFog(sp, TruncateToInt(v));
            return;
        case ID::Active_AdvanceTimeByMinutes: {
            // `Activate` comes last here, so this check keeps an artifact that is not ready from
            // warping time first.
            ValidateActivate();
            KelvPlayer& player = sp.Player();
            std::function<void(double)> chunk;
            // In a battle `chunk` stays empty, so the session is advanced without a callback that
            // warps the player's own time.
            if (!isBattle) {
                chunk = [&player](double seconds) { player.TimeWarp(TimeSpan::FromSeconds(seconds)); };
            }
            // The value is in minutes and `Tick` takes seconds: 15 becomes 900.
            sp.Session().Tick(v * 60, false, false, TickType::TimeWarp, chunk);
            // Only now, so that the warp does not shorten this artifact's own cooldown.
            Activate(player);
            return;
        }
        default: throw std::runtime_error("Wrong type");
    }
}

double KelvArtifact::ActivateInspireMercenaries(KelvSessionPlayer& sp, KelvAssetMercenaryCamp& camp) {
    Assert::Fatal(ID == ID::Active_InspireMercenaries, "Wrong type");
    // The value is read after the cooldown has started, which makes no difference, since `Value`
    // depends on upgrading but not on cooling down.
    Activate(sp.Player());
    return KelvPower::ApplyInspireMercenaries(sp, camp, Value(), 1);
}

Dictionary<KelvResourceType, double> KelvArtifact::ActivateMarketRaid(KelvSessionPlayer& sp, KelvAssetMarket& market) {
    Assert::Fatal(ID == ID::Active_MarketRaid, "Wrong type");
    Activate(sp.Player());
    return KelvPower::ApplyMarketRaid(sp, market, Value(), false);
}

// Shared by army camps and mines, which differ in the two kinds that fit them. `superchargedUntil`
// refers to the asset's own field, so the new end is stored there directly.
void KelvArtifact::ActivateOnProducer(KelvSessionPlayer& sp, KelvAsset& asset, std::optional<double>& superchargedUntil,
                                      KelvArtifactID upgrade, KelvArtifactID supercharge) {
    if (ID == upgrade) {
        // The purchase stands between check and cooldown: an artifact that is not ready buys
        // nothing, and a purchase that throws leaves the artifact ready for use.
        ValidateActivate();
        asset.PurchaseUpgrade(sp, Value());
        Activate(sp.Player());
    } else if (ID == supercharge) {
        Activate(sp.Player());
        // The end is measured in seconds of the session's `Age`. With none stored and an `Age` of
        // 1000, 15 minutes give 1900; another 15 on top of a stored 1900 give 2800.
        superchargedUntil = superchargedUntil.value_or(sp.Session().Age) + Value() * 60;
    } else {
        throw std::runtime_error("Wrong type");
    }
}

void KelvArtifact::ActivateOnArmyCamp(KelvSessionPlayer& sp, KelvAssetArmyCamp& camp) {
    ActivateOnProducer(sp, camp, camp.SuperchargedUntil, ID::Active_UpgradeArmyCampForDiscount,
                       ID::Active_SuperchargeArmyCampByMinutes);
}

void KelvArtifact::ActivateOnMine(KelvSessionPlayer& sp, KelvAssetMine& mine) {
    ActivateOnProducer(sp, mine, mine.SuperchargedUntil, ID::Active_UpgradeMineForDiscount,
                       ID::Active_SuperchargeMineByMinutes);
}

void KelvArtifact::ActivateOnHospital(KelvSessionPlayer& sp, KelvAssetHospital& hospital) {
    Assert::Fatal(ID == ID::Active_UpgradeHospitalForDiscount, "Wrong type");
    // Same order as the upgrade in `ActivateOnProducer`, which hospitals do not use because no
    // artifact supercharges them.
    ValidateActivate();
    hospital.PurchaseUpgrade(sp, Value());
    Activate(sp.Player());
}

std::string KelvArtifact::ToString() const {
    std::string text = fmt::format("{} {} Acquired={} TimesUpgraded={}", RarityName(Rarity), ArtifactIDName(ID),
                                   Acquired.Serialize(), TimesUpgraded);
    if (IsCoolingDown()) {
        text += " CoolingDown";
    }
    if (IsUpgrading()) {
        text += " Upgrading";
    }
    return text;
}

// The player's slots and inventory.

void KelvPlayer::PadEquippedArtifacts() {
    // Adds slots but removes none. Afterwards each index below `MaxArtifacts()` can be used, and
    // an empty slot holds a placeholder instead of null.
    while (static_cast<int>(EquippedArtifacts.size()) < MaxArtifacts()) {
        EquippedArtifacts.push_back(KelvArtifact::CreateUnequipped());
    }
}

// Returns a sentence for the player when a rule of the game forbids the move, and nothing on
// success; misuse by the calling code throws or fails an assertion. A null `toEquip` empties the
// slot, and `unequipIndex` matters in that case alone.
std::optional<std::string> KelvPlayer::TryEquipArtifact(int slot, const std::shared_ptr<KelvArtifact>& toEquip,
                                                        std::optional<int> unequipIndex) {
    Assert::Fatal(slot >= 0 && slot < MaxArtifacts(), "Slot out of range {}", slot);
    PadEquippedArtifacts();
    // A reference into the vector, so assigning to it changes the slot. Nothing below may add or
    // remove slots while it is in use.
    auto& inSlot = EquippedArtifacts[static_cast<std::size_t>(slot)];
    if (!toEquip) {
        if (!inSlot->IsPlaceholder()) {
            if (inSlot->IsCoolingDown()) {
                return "You cannot unequip an artifact that is cooling down";
            }
            Assert::Fatal(std::ranges::find(UnequippedArtifacts, inSlot) == UnequippedArtifacts.end(),
                          "Already unequipped");
            // Keeps the artifact alive and at hand while the placeholder takes its slot.
            std::shared_ptr<KelvArtifact> removed = inSlot;
            inSlot = KelvArtifact::CreateUnequipped();
            // The index is clamped: with four artifacts in the inventory, 9 appends and -1 inserts
            // at the front. Without an index the artifact goes to the end.
            const auto at = unequipIndex
                                ? UnequippedArtifacts.begin() +
                                      std::clamp(*unequipIndex, 0, static_cast<int>(UnequippedArtifacts.size()))
                                : UnequippedArtifacts.end();
            UnequippedArtifacts.insert(at, std::move(removed));
        }
        return std::nullopt;
    }
    if (toEquip->IsPlaceholder()) {
        throw std::runtime_error("Cannot equip unequipped");
    }
    if (toEquip->ID == KelvArtifactID::Destroyed) {
        throw std::runtime_error("Cannot equip destroyed");
    }
    // Both searches compare pointers, so they look for this very artifact and not for another of
    // the same kind.
    const auto e = std::ranges::find(EquippedArtifacts, toEquip);
    const auto u = std::ranges::find(UnequippedArtifacts, toEquip);
    const bool equipped = e != EquippedArtifacts.end();
    const bool inInventory = u != UnequippedArtifacts.end();
    Assert::Fatal(equipped || inInventory, "No artifact");
    Assert::Fatal(!(equipped && inInventory), "Dupe artifact");
    if (slot == 3 && !toEquip->Template().Active) {
        return "This slot cannot hold passive artifacts";
    }
    if (inInventory) {
        // The target slot is skipped, since its artifact would leave it. Moves between slots need
        // no such check, as they bring in no new kind.
        for (int i = 0; i < static_cast<int>(EquippedArtifacts.size()); ++i) {
            if (i != slot && EquippedArtifacts[static_cast<std::size_t>(i)]->ID == toEquip->ID) {
                return "You cannot equip two artifacts of the same type";
            }
        }
        if (inSlot->IsPlaceholder()) {
            inSlot = toEquip;
            UnequippedArtifacts.erase(u);
            return std::nullopt;
        }
        if (inSlot->IsCoolingDown()) {
            return "You cannot unequip an artifact that is cooling down";
        }
        *u = inSlot;
        inSlot = toEquip;
        return std::nullopt;
    }
    const int from = static_cast<int>(e - EquippedArtifacts.begin());
    if (from == slot) {
        return std::nullopt;
    }
    // The swap would put the artifact of the target slot into slot 3, which has to stay free of
    // passive ones. Cooldowns do not matter here because both artifacts remain equipped.
    if (from == 3 && !inSlot->IsPlaceholder() && !inSlot->Template().Active) {
        return "This slot cannot hold passive artifacts";
    }
    std::swap(EquippedArtifacts[static_cast<std::size_t>(from)], inSlot);
    return std::nullopt;
}

// For callers that expect no refusal: the sentence for the player becomes an exception.
void KelvPlayer::EquipArtifact(int slot, const std::shared_ptr<KelvArtifact>& toEquip) {
    if (const std::optional<std::string> refusal = TryEquipArtifact(slot, toEquip)) {
        throw std::runtime_error(*refusal);
    }
}

// Consumes artifacts from the inventory to start an upgrade. The checks all come before the first
// change, so a failed one leaves both lists as they were.
void KelvPlayer::UpgradeArtifact(const std::shared_ptr<KelvArtifact>& toUpgrade,
                                 const std::vector<std::shared_ptr<KelvArtifact>>& sacrifice) {
    if (sacrifice.size() != KelvArtifact::NumPowersToSacrificeToUpgradeLevel) {
        throw std::runtime_error("Sacrifice number wrong");
    }
    Assert::Fatal(std::ranges::find(sacrifice, toUpgrade) == sacrifice.end(), "Cannot upgrade the sacrifice");
    // Equipped artifacts cannot be sacrificed; they have to be moved to the inventory first.
    for (const auto& s : sacrifice) {
        if (std::ranges::find(UnequippedArtifacts, s) == UnequippedArtifacts.end()) {
            throw std::runtime_error("One or more sacrifices not in Unequipped");
        }
    }
    const bool equipped = std::ranges::find(EquippedArtifacts, toUpgrade) != EquippedArtifacts.end();
    const bool inInventory = std::ranges::find(UnequippedArtifacts, toUpgrade) != UnequippedArtifacts.end();
    if (!equipped && !inInventory) {
        throw std::runtime_error("toUpgrade not found");
    }
    if (equipped && inInventory) {
        throw std::runtime_error("toUpgrade in both");
    }
    for (const auto& s : sacrifice) {
        if (s->Rarity != toUpgrade->Rarity) {
            throw std::runtime_error("Rarity wrong");
        }
    }
    const KelvArtifactRarity from = toUpgrade->Rarity;
    // Has refusals of its own, for a running upgrade and for Insane, so it must come before the
    // sacrifices are removed.
    toUpgrade->Upgrade();
    std::vector<std::string> kinds;
    for (const auto& s : sacrifice) {
        std::erase(UnequippedArtifacts, s);
        // The name is taken now because the ID is overwritten below.
        kinds.push_back(ArtifactIDName(s->ID));
    }
    RecordLog("Upgrading artifact " + ArtifactIDName(toUpgrade->ID) + " from " + RarityName(from) +
              " sac=" + SharedUtility::JoinStrings(kinds, ","));
    for (const auto& s : sacrifice) {
        // Others may still hold a pointer to the artifact. Marked this way it is worth 0, and
        // `TryEquipArtifact` rejects it.
        s->ID = KelvArtifactID::Destroyed;
    }
}

// Without a `kind`, one is drawn from the templates. The new artifact is equipped at once if the
// rules allow it and a slot is free, and otherwise goes to the inventory.
std::shared_ptr<KelvArtifact> KelvPlayer::CreateAndGrantArtifact(KelvArtifactRarity rarity,
                                                                 std::optional<KelvArtifactID> kind) {
    const KelvArtifactID id = kind ? *kind : RandomUtility::Random(KelvArtifactTemplate::All()).ID;
    std::shared_ptr<KelvArtifact> artifact = KelvArtifact::Create(id, rarity);
    // A second artifact of an equipped kind goes to the inventory, which keeps the rule of one per
    // kind that `TryEquipArtifact` enforces.
    const bool kindEquipped = std::ranges::any_of(EquippedArtifacts, [&](const auto& e) { return e->ID == id; });
    if (!kindEquipped) {
        PadEquippedArtifacts();
        // Slot 3 is left out, even for an active artifact, so filling it takes a call to
        // `TryEquipArtifact`. The second bound covers players with fewer than three slots.
        for (std::size_t i = 0; i < 3 && i < EquippedArtifacts.size(); ++i) {
            if (EquippedArtifacts[i]->IsPlaceholder()) {
                EquippedArtifacts[i] = artifact;
                return artifact;
            }
        }
    }
    UnequippedArtifacts.push_back(artifact);
    return artifact;
}

}  // namespace quorvel
