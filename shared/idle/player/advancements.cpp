/*
 * Holds the table of advancements and the player's side of buying them. The rows are turned once
 * into a shared list of templates, which say what an advancement costs, where its value starts and
 * how far it goes; the player keeps a separate record for each one unlocked, ores in one map and
 * the rest in another. Buying runs in a set order: AP spent per phase decides which phases are
 * open, unlocking creates the record at its initial value, and upgrades then move that value by a
 * step towards the maximum. A reset empties both maps and refills the AP balance.
 */
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/player/kelv_player.hpp"

// Advancements: the lasting upgrades bought with AP, in four phases.

namespace quorvel {
namespace {

using A = KelvAPType;
using R = KelvResourceType;
// A negative number can mark this because no real maximum in the table is below zero;
// BuildTemplates turns it into an empty MaximumValue.
constexpr double kNone = -1;  // No maximum.

// One advancement as written in the table. Values shown as percentages are stored as fractions,
// 0.05 for 5%, while the others are plain counts, minutes or hours as the description says.
struct Row {
    int Phase;
    A Type;
    // Set just for the ore production rows, which share one type and are told apart by this ore.
    // Those rows leave Name and Description null, because BuildTemplates writes both from the
    // ore's name.
    std::optional<R> Ore;
    const char* Name;
    // The AP price of unlocking, which Unlock takes from the balance; separate from the prices of
    // later upgrades.
    double Unlock;
    double Initial;
    // Added to the value at each upgrade. It is negative where a smaller value is better, such as
    // a wait that shrinks from 120 minutes by 10 at a time.
    double Step;
    // The value at which upgrades end: a ceiling when Step is positive and a floor when it is
    // negative.
    double Max;
    double FirstUpgrade;
    double EachUpgradeAdds;
    const char* Description;
};

// Row order is kept in the template list, and it also sets the price of the ore rows, so moving an
// ore row changes costs. Auto-Draft ends at 0.001 rather than 0: from 8 hours in steps of 0.5 the
// sixteenth upgrade reaches 0, and Upgrade lifts it to 0.001.
constexpr Row kRows[] = {
    {1,
     A::ArmyCampProduction,
     {},
     "Increased Army Camp Production",
     30,
     0.1,
     0.1,
     5,
     10,
     10,
     "Increases armies received from all army camps by <initial%>. Upgradable to <max%> in <incr%> increments."},
    {1, A::OreProduction, R::Copper, nullptr, 31, 0.1, 0.05, 2, 5, 5, nullptr},
    {1,
     A::CacheMoneyIncreased,
     {},
     "Increased Cache Money",
     32,
     0.1,
     0.05,
     1,
     5,
     5,
     "Caches award <initial%> more money.  Upgradable to <max%> in <incr%> increments."},
    {1,
     A::MultiBorderConquerRefund,
     {},
     "Joint Strike",
     34,
     0.05,
     0.02,
     0.25,
     20,
     5,
     "<initial%> of your armies are retained when conquering a territory you control two or more connections to.  "
     "Upgradable to <max%> in <incr%> increments."},
    {1,
     A::OreSellValuesIncreased,
     {},
     "Increased Ore Sell Values",
     38,
     0.1,
     0.05,
     1,
     5,
     3,
     "Ores sell for <initial%> more money.  Upgradable to <max%> in <incr%> increments."},
    {1,
     A::MineUpgradeDiscount,
     {},
     "Discounted Mine Upgrades",
     43,
     0.05,
     0.02,
     0.25,
     5,
     4,
     "Mine upgrades cost <initial%> less.  Upgradable to <max%> in <incr%> increments."},
    {1,
     A::CanSeeMines,
     {},
     "Mine Visibility",
     50,
     3,
     3,
     66,
     20,
     5,
     "Can see the location of the first <initial> mines.  Upgradable to <max> in increments of <incr>."},
    {1, A::OreProduction, R::Tin, nullptr, 57, 0.1, 0.05, 2, 6, 5, nullptr},
    {1,
     A::SmelterSpeed,
     {},
     "Increase Smelters Speed",
     68,
     0.1,
     0.05,
     0.5,
     35,
     20,
     "Decreases the amount of time it takes to smelt things by <initial%>.  Upgradable to <max%> in <incr%> "
     "increments."},
    {1,
     A::IncreaseMercenariesAvailable,
     {},
     "Additional Mercenaries",
     110,
     0.1,
     0.025,
     1.5,
     20,
     10,
     "Increases the number of armies available in mercenary camps by <initial%>.  Upgradable to <max%> in <incr%> "
     "increments."},
    {1, A::OreProduction, R::Iron, nullptr, 95, 0.1, 0.05, 2, 7, 5, nullptr},
    {1,
     A::Statistics,
     {},
     "Statistics",
     50,
     1,
     1,
     4,
     100,
     50,
     "Reveals additional statistics about your empire.  Upgradable to <max>."},
    {1,
     A::MaxIdleTimeIncreased,
     {},
     "Increased Idle Time",
     172,
     30,
     30,
     kNone,
     50,
     20,
     "Increases the maximum amount of idle time you can accrue at once by <initial> minutes.  Unlimited upgrades in "
     "<incr> minute increments."},
    {2,
     A::AutoConquer,
     {},
     "Auto-Conquer",
     132,
     0.05,
     0.05,
     0.5,
     50,
     10,
     "Automatically conquers any territories that cost less than <initial%> of the number of armies you have. "
     "Upgradable to <max%> in <incr%> increments.  Can be enabled or disabled at will.  Unlocks challenges and "
     "battles!"},
    {2, A::OreProduction, R::Zinc, nullptr, 144, 0.1, 0.05, 2, 8, 5, nullptr},
    {2,
     A::CacheResourceIncreased,
     {},
     "Increased Cache Resources",
     180,
     0.1,
     0.1,
     1,
     50,
     10,
     "Caches award <initial%> more ore, alloys, and items.  Upgradable to <max%> in <incr%> increments."},
    {2,
     A::CanSeeSmelterOrCrafters,
     {},
     "Smelters/Crafters Visibility",
     75,
     3,
     3,
     30,
     40,
     5,
     "Can see the location of the first <initial> smelter/crafters.  Upgradable to <max> smelter/crafters in "
     "increments of <incr>."},
    {2, A::OreProduction, R::Nickel, nullptr, 200, 0.1, 0.05, 2, 9, 5, nullptr},
    {2,
     A::ArmyCampDiscount,
     {},
     "Army Camp Discounts",
     275,
     0.02,
     0.02,
     0.3,
     20,
     9,
     "Decreases cost of upgrading army camps by <initial%>.  Upgradable to <max%> in <incr%> increments."},
    {2,
     A::AutoSmelt,
     {},
     "Auto-Smelt",
     314,
     120,
     -10,
     10,
     40,
     20,
     "If a smelter or crafter is unable to work due to lack of resources, <initial> minutes later this will "
     "automatically change its recipe to the most expensive recipe that it can work on.  Upgradable to <max> minutes "
     "in <incr> increments. Can be enabled or disabled at will."},
    {2, A::OreProduction, R::Lead, nullptr, 256, 0.1, 0.05, 2, 10, 5, nullptr},
    {2,
     A::MercenaryDiscount,
     {},
     "Mercenary Discount",
     402,
     0.1,
     0.05,
     0.5,
     40,
     10,
     "Decreases cost of buying armies at mercenary camps by <initial%>.  Upgradable to <max%> in <incr%> increments."},
    {2,
     A::AlloySellValuesIncreased,
     {},
     "Increased Alloy Sell Values",
     451,
     0.1,
     0.05,
     1,
     30,
     5,
     "Alloys sell for <initial%> more money.  Upgradable to <max%> in <incr%> increments."},
    {2,
     A::DraftValues,
     {},
     "Increased Draft Sizes",
     505,
     0.1,
     0.1,
     3,
     30,
     5,
     "Increases armies received from drafting by <initial%>.  Upgradable to <max%> in <incr%> increments."},
    {2, A::OreProduction, R::Silicon, nullptr, 363, 0.1, 0.05, 2, 11, 5, nullptr},
    {2,
     A::CanSeeRecipes,
     {},
     "Recipe Visibility",
     75,
     3,
     3,
     30,
     50,
     5,
     "Can see the location of the first <initial> recipes.  Upgradable to <max> in increments of <incr>."},
    {2,
     A::AutoUpgradeArmyCamps,
     {},
     "Auto-Upgrade Army Camps",
     691,
     0.05,
     0.05,
     1,
     100,
     20,
     "Automatically upgrades army camps that cost less than <initial%> of the money you have on hand.  Upgradable to "
     "<max%> in <incr%> increments.  Can be enabled or disabled at will."},
    {2,
     A::CrafterSpeed,
     {},
     "Increase Crafters Speed",
     762,
     0.1,
     0.05,
     0.5,
     70,
     70,
     "Decreases the amount of time it takes to craft things by <initial%>.  Upgradable to <max%> in <incr%> "
     "increments."},
    {2, A::OreProduction, R::Aluminum, nullptr, 538, 0.1, 0.05, 2, 12, 5, nullptr},
    {2,
     A::APIncreased,
     {},
     "Increased AP",
     1218,
     0.05,
     0.02,
     0.25,
     200,
     100,
     "Increases AP received by winning levels by <initial%>.  Upgradable to <max%> in <incr%> increments.  Does not "
     "affect challenges or battles."},
    {3,
     A::SkipLevels,
     {},
     "Can Skip Levels",
     600,
     1,
     1,
     10,
     1000,
     100,
     "Allows bypassing the next <initial> locked level to start the one after it.  Upgradable to <max>."},
    {3, A::OreProduction, R::Silver, nullptr, 632, 0.1, 0.05, 2, 13, 5, nullptr},
    {3,
     A::AutoSell,
     {},
     "Auto-Sell",
     1189,
     120,
     -5,
     5,
     20,
     10,
     "Automatically sells any resources you don't need for purchasing techs and that aren't used in recipes.  Sells "
     "once every <initial> minutes.  Upgradable to <max> minutes in <incr> increments.  Can be enabled or disabled at "
     "will."},
    {3,
     A::StartWithTech,
     {},
     "Start with Tech",
     1289,
     1,
     1,
     10,
     1000,
     300,
     "Start each level with <initial> free tech already unlocked.  Upgradable to <max>."},
    {3, A::OreProduction, R::Gold, nullptr, 895, 0.1, 0.05, 2, 14, 5, nullptr},
    {3,
     A::MortarDamageIncreased,
     {},
     "Mortar Damage",
     1403,
     0.1,
     0.05,
     1,
     250,
     50,
     "Increases damage done by mortars by <initial%>.  Upgradeable to <max%> in <incr%> increments."},
    {3,
     A::CanSeeMercenaryCamps,
     {},
     "Mercenary Camp Visibility",
     200,
     3,
     3,
     51,
     50,
     5,
     "Can see the location of the first <initial> mercenary camps.  Upgradable to <max> in increments of <incr>."},
    {3,
     A::MoneyFromBonuses,
     {},
     "Increased Money from Bonuses",
     1622,
     0.1,
     0.05,
     1,
     200,
     10,
     "All bonuses award <initial%> more money per second.  Upgradable to <max%> in <incr%> increments."},
    {3,
     A::ItemSellValuesIncreased,
     {},
     "Increased Item Sell Values",
     1745,
     0.1,
     0.05,
     1,
     500,
     100,
     "Items sell for <initial%> more money.  Upgradable to <max%> in <incr%> increments."},
    {3,
     A::CanSeeMarkets,
     {},
     "Market Visibility",
     200,
     1,
     1,
     7,
     100,
     100,
     "Can see the location of the first <initial> markets.  Upgradable to <max> in increments of <incr>."},
    {3,
     A::TechDiscount,
     {},
     "Tech Discount",
     2006,
     0.04,
     0.02,
     0.3,
     300,
     50,
     "Reduces the resources required to complete all techs by <initial%>.  Upgradable to <max%> in <incr%> "
     "increments."},
    {3,
     A::AutoUpgradeMines,
     {},
     "Auto-Upgrade Mines",
     2146,
     0.05,
     0.05,
     1,
     500,
     25,
     "Automatically upgrades mines camps that cost less than <initial%> of the money you have on hand.  Upgradable to "
     "<max%> in <incr%> increments.  Can be enabled or disabled at will."},
    {4,
     A::ClanRequestsAmount,
     {},
     "Increased Clan Request Sizes",
     1600,
     0.2,
     0.1,
     3,
     100,
     50,
     "Increases the amount of money or armies you can request from your clanmates by <initial%>.  Upgradeable to "
     "<max%> in <incr%> increments"},
    {4,
     A::AutoBuyTechs,
     {},
     "Auto-Purchase Techs",
     2292,
     0.05,
     0.05,
     1,
     100,
     10,
     "Automatically purchases any techs that cost less than <initial%> of the resources you have on hand.  Upgradable "
     "to <max%> in <incr%> increments.  Can be enabled or disabled at will."},
    {4,
     A::HospitalEffect,
     {},
     "Better Hospitals",
     2368,
     0.05,
     0.05,
     0.5,
     150,
     50,
     "Increases the armies saved by hospitals by <initial%>.  Upgradeable to <max%> in <incr%> increments."},
    {4,
     A::AutoDraft,
     {},
     "Auto-Draft",
     2444,
     8,
     -0.5,
     0.001,
     100,
     50,
     "Automatically drafts armies once the draft has been available for <initial> hours.  Can be upgraded in "
     "half-hour increments.  At max, it will draft immediately."},
    {4,
     A::CanSeeCaches,
     {},
     "Cache Visibility",
     100,
     5,
     5,
     200,
     50,
     10,
     "Can see the location of the first <initial> caches.  Upgradable to <max> in increments of <incr>."},
    {4,
     A::AutoMortars,
     {},
     "Auto-Mortar",
     2601,
     120,
     -10,
     10,
     200,
     100,
     "Automatically loads and fires mortars at the best targets.  Runs once every <initial> minutes.  Upgradeable to "
     "<max> minutes in <incr> increments.  Can be enabled or disabled at will."},
    {4,
     A::AutoBuyFromMarket,
     {},
     "Auto-Market",
     2767,
     120,
     -10,
     10,
     200,
     100,
     "Automatically purchases from a market as long as the items purchased cost less than they would sell for. Runs "
     "once every <initial> minutes.  Upgradable to <max> minutes in <incr> increments. Can be enabled or disabled at "
     "will."},
    {4,
     A::DigSpeed,
     {},
     "Faster Digging",
     2810,
     0.05,
     0.05,
     0.5,
     200,
     200,
     "Decreases time to dig for artifacts by <initial%>.  Upgradeable to <max%> in <incr%> increments."},
    {4,
     A::AutoUpgradeHospitals,
     {},
     "Auto-Upgrade Hospitals",
     2853,
     0.05,
     0.05,
     1,
     100,
     20,
     "Automatically upgrades hospitals that cost less than <initial%> of the money you have on hand.  Upgradable to "
     "<max%> in <incr%> increments.  Can be enabled or disabled at will."},
    {4,
     A::CacheArmiesIncreased,
     {},
     "Increased Cache Armies",
     2939,
     0.05,
     0.05,
     1,
     300,
     100,
     "Increases the armies received from caches by <initial%>.  Can be upgraded to <max%> in <incr%> increments."},
    {4,
     A::AutoBuyMercenaries,
     {},
     "Auto-Purchase Mercenaries",
     3116,
     120,
     -5,
     5,
     200,
     50,
     "Automatically purchases armies from mercenary camps.  Will purchase as many as it can every <initial> minutes.  "
     "Upgradable to <max> minutes in <incr> increments. Can be enabled or disabled at will."},
    {4,
     A::AutoConquerAdvanced,
     {},
     "Advanced Auto-Conquer",
     5000,
     0.05,
     0.05,
     1,
     3000,
     1000,
     "Automatically conquers territories using an intelligent algorithm to try and conquer the most useful "
     "territories first.  Will only conquer territories that cost less than <initial%> of the number of armies you "
     "have. Upgradable to <max%> in <incr%> increments.  Can be enabled or disabled at will.  Takes precedence over "
     "normal Auto-Conquer if both are enabled at the same time."},
    {4,
     A::AutoDig,
     {},
     "Auto-Dig",
     8000,
     0.05,
     0.05,
     1,
     4000,
     1000,
     "Automatically digs at dig sites that cost less than <initial%> of the money you have on hand.  Upgradable to "
     "<max%> in <incr%> increments.  Can be enabled or disabled at will.  Will also automatically claim artifacts if "
     "one is pending when it can start a dig."},
    {4,
     A::MultiLevel,
     {},
     "Simultaneous Levels",
     13301,
     2,
     1,
     5,
     20000,
     10000,
     "Can play <initial> levels simultaneously. Upgradable to <max>."},
};

// Each entry is a heading or a paragraph, and StatisticsInfo takes an entry for a heading if it
// contains "- Level". Neighbouring literals without a comma between them join into one paragraph,
// so a missing comma would merge two entries.
constexpr const char* kStatisticsLines[] = {
    "- Level 1 -",
    "Reveals how much ore or armies an upgrade to a mine or army camp will give if you purchase it.",
    "Reveals where your armies and money came from.  Tap/hover over the armies/money sliders in the top right corner.",
    "Reveals how many armies hospitals and the Joint Strike advancement have saved you in the current level.",
    "- Level 2 -",
    "Enables the Modifiers dialog that lists all effects you have enabled.",
    "Reveals how much ore you're generating per second of each ore type.  Look at the top of the mines tab.",
    "Reveals how long you've been playing the current level, both in real-world time and in-game time.  Tap/hover "
    "over the army slider in the top right corner.",
    "- Level 3 -",
    "Reveals stats about recipes you've found.  Shows the cost of its ingredients, profit, profit per second, number "
    "you have the resources to make, how many of your smelters/crafters are already working on that recipe, and how "
    "many are needed for all un-purchased techs that you can see.",
    " - Level 4 -",
    "Reveals all techs included in your current level and their requirements.",
    "Reveals stats about each level: How many times you've played it, won it, what powers you've earned from it, how "
    "much AP you've earned from it.",
    "Reveals how many armies are visible on unconquered territories on the map.",
};

/// Paragraphs apart by an empty line; a heading has its paragraph right below it.
std::string StatisticsInfo() {
    std::string text;
    for (std::size_t i = 0; i < std::size(kStatisticsLines); ++i) {
        const std::string_view line = kStatisticsLines[i];
        if (i > 0) {
            // The separator depends on the entry before this one, not on the current one. The
            // search looks anywhere in that entry, so a paragraph containing "- Level" would pull
            // the next one up against it.
            const bool afterHeading =
                std::string_view(kStatisticsLines[i - 1]).find("- Level") != std::string_view::npos;
            text += afterHeading ? "\r\n" : "\r\n\r\n";
        }
        text += line;
    }
    return text;
}

// Makes one template per row, in table order. Ordinary rows are copied over; ore rows get their
// name, description and upgrade costs worked out here, so that all the ores read alike and differ
// in ore, phase, unlock price and first upgrade cost.
std::vector<KelvAPTemplate> BuildTemplates() {
    std::vector<KelvAPTemplate> all;
    int oresMade = 0;
    for (const Row& row : kRows) {
        KelvAPTemplate t;
        t.ID = row.Type;
        t.Phase = row.Phase;
        t.APToUnlock = row.Unlock;
        t.InitialValue = row.Initial;
        t.ValueIncreasesBy = row.Step;
        // An exact comparison works here because the marker is copied from the constant and never
        // computed.
        if (row.Max != kNone) {
            t.MaximumValue = row.Max;
        }
        if (row.Ore) {
            // Catches a table row that pairs the ore production type with an alloy or an item.
            Assert::Fatal(KelvResource::IsOre(*row.Ore), "Not ore");
            const std::string& ore = KelvResource::Get(*row.Ore).Name;
            // This field decides where the player's record lives: when it is set, the record is
            // kept by ore in OreAP, otherwise by type in AP.
            t.ResourceType = row.Ore;
            t.Name = "Increased " + ore + " Production";
            t.DescriptionTemplate =
                "Receive <initial%> more " + ore + " from mines.  Upgradable to <max%> in <incr%> increments.";
            // The first upgrade costs 1 AP more for each ore further down the table: Copper 5, Tin
            // 6, and so on to Gold, the tenth, at 14. An ore inserted in the middle raises the
            // price of those after it.
            t.APFirstUpgrade = 5 + oresMade++;
            t.APEachUpgradeAdds = 5;
        } else {
            t.Name = row.Name;
            t.DescriptionTemplate = row.Description;
            t.APFirstUpgrade = row.FirstUpgrade;
            t.APEachUpgradeAdds = row.EachUpgradeAdds;
        }
        // The long explanation is attached by type, so the table row itself carries just the short
        // description.
        if (row.Type == A::Statistics) {
            t.AdditionalInfoOpt = StatisticsInfo();
        }
        all.push_back(std::move(t));
    }
    return all;
}

std::string Replace(std::string text, std::string_view from, const std::string& to) {
    return ReplaceAll(text, from, to);
}

}  // namespace

// Built on the first call and kept for the life of the program. The list never changes after that,
// so the pointers to its elements given out by TryGetByType and TryGetOre stay valid.
const std::vector<KelvAPTemplate>& KelvAPTemplate::All() {
    static const std::vector<KelvAPTemplate> all = BuildTemplates();
    return all;
}

// Finds a template by type through an index built on first use. Returns null for a type without a
// row, and also for OreProduction, which names a whole group of templates; those are found with
// TryGetOre.
const KelvAPTemplate* KelvAPTemplate::TryGetByType(KelvAPType type) {
    static const Dictionary<KelvAPType, const KelvAPTemplate*> byType = [] {
        Dictionary<KelvAPType, const KelvAPTemplate*> index;
        for (const KelvAPTemplate& t : All()) {
            // Ten rows share this type, so a single entry for it could stand for just one of the
            // ores.
            if (t.ID != A::OreProduction) {
                index.emplace(t.ID, &t);
            }
        }
        return index;
    }();
    const auto found = byType.find(type);
    return found == byType.end() ? nullptr : found->second;
}

// Walks the list, which is short. Templates without an ore have an empty ResourceType and can
// never match, and a resource with no production row gives null.
const KelvAPTemplate* KelvAPTemplate::TryGetOre(KelvResourceType ore) {
    for (const KelvAPTemplate& t : All()) {
        if (t.ResourceType == ore) {
            return &t;
        }
    }
    return nullptr;
}

// The AP that must have been spent in the phase before the given one. Phase 1 is open from the
// start and has no figure, so asking for it throws, as does a phase above 4.
double KelvAPTemplate::APToUnlockPhase(int phase) {
    switch (phase) {
        case 2: return 1000;
        case 3: return 8000;
        case 4: return 25000;
        default: throw std::runtime_error("phase");
    }
}

// Fills the placeholders from the template alone, so the text tells the starting value and not
// what a player has reached. The plain and the percent placeholders are different strings, "<max>"
// and "<max%>", so the order of the replacements does not matter.
std::string KelvAPTemplate::Description() const {
    const auto two = [](double v) { return ZkUtility::FormatFloat(v, 2); };
    std::string text = DescriptionTemplate;
    text = Replace(text, "<initial>", two(InitialValue));
    // A step that shortens a wait is a step all the same: the text around it says which way it goes.
    text = Replace(text, "<incr>", two(std::abs(ValueIncreasesBy)));
    // An advancement without a maximum gets an empty text here, so its description should not rely
    // on this placeholder.
    text = Replace(text, "<max>", MaximumValue ? two(*MaximumValue) : "");
    text = Replace(text, "<initial%>", ZkUtility::FormatFloat(InitialValue * 100, 0) + "%");
    // The step gets one decimal where the initial and maximum values get none, because Additional
    // Mercenaries grows by 0.025, which is 2.5%, while the percentages at both ends of the range
    // are whole.
    text = Replace(text, "<incr%>", ZkUtility::FormatFloat(std::abs(ValueIncreasesBy) * 100, 1) + "%");
    text = Replace(text, "<max%>", MaximumValue ? ZkUtility::FormatFloat(*MaximumValue * 100, 0) + "%" : "");
    return text;
}

// Reads the answer from the wording: a description with "<initial%>" marks the value as a
// fraction. Changing that placeholder in the table therefore changes this result too.
bool KelvAPTemplate::IsPercentage() const {
    return DescriptionTemplate.find("<initial%>") != std::string::npos;
}

// Goes by the enumerator's name, so a new visibility advancement has to start with "CanSee" to be
// counted, and renaming one can drop it.
bool KelvAPTemplate::VisibilityTemplate() const {
    return EnumName(ID).starts_with("CanSee");
}

std::string KelvAPTemplate::ToString() const {
    return fmt::format("{} Name={} res={}", EnumName(ID), Name,
                       ResourceType ? KelvResource::Get(*ResourceType).MemberName : "");
}

std::string KelvAP::ToString() const {
    // The namespace is spelled out for the dates because this member function hides the free
    // function of the same name.
    return fmt::format("TimesUpgraded={} Value={} TotalAPSpent={} DateUnlocked={} LastDateUpgraded={}", TimesUpgraded,
                       SharedUtility::DoubleToString(Value), SharedUtility::DoubleToString(TotalAPSpent()),
                       quorvel::ToString(DateUnlocked), quorvel::ToString(LastDateUpgraded));
}

// Reuses the const lookup below. The as_const picks that overload, without which this one would
// call itself forever, and the const can be cast away because the player is not const here.
KelvAP* KelvPlayer::TryGetAPFromTemplate(const KelvAPTemplate& apTemplate) {
    return const_cast<KelvAP*>(std::as_const(*this).TryGetAPFromTemplate(apTemplate));
}

// Finds the player's record for a template, or null when it has not been unlocked or was cleared
// by a reset. The pointer leads into the player's own map, so it must not be kept across
// ResetAllSpentAP.
const KelvAP* KelvPlayer::TryGetAPFromTemplate(const KelvAPTemplate& apTemplate) const {
    if (apTemplate.ResourceType) {
        const auto found = OreAP.find(*apTemplate.ResourceType);
        return found == OreAP.end() ? nullptr : &found->second;
    }
    const auto found = AP.find(apTemplate.ID);
    return found == AP.end() ? nullptr : &found->second;
}

// Unlocking counts as the first purchase: 0 when locked, 1 just after unlocking, 4 after three
// upgrades.
int KelvPlayer::TimesSpentAPOn(const KelvAPTemplate& apTemplate) const {
    const KelvAP* ap = TryGetAPFromTemplate(apTemplate);
    return ap ? ap->TimesUpgraded + 1 : 0;
}

// Adds up what the player has put into each phase, over both maps. A phase with nothing spent has
// no entry, which PhaseUnlocked reads as 0, and a record whose template is not in the table is
// skipped.
Dictionary<int, double> KelvPlayer::SpentByPhase() const {
    Dictionary<int, double> spent;
    for (const auto& [type, ap] : AP) {
        if (const KelvAPTemplate* t = KelvAPTemplate::TryGetByType(type)) {
            spent[t->Phase] += ap.TotalAPSpent();
        }
    }
    for (const auto& [ore, ap] : OreAP) {
        if (const KelvAPTemplate* t = KelvAPTemplate::TryGetOre(ore)) {
            spent[t->Phase] += ap.TotalAPSpent();
        }
    }
    return spent;
}

// Walks down from the wanted phase and checks every threshold on the way. Phase 3 needs 8000 AP
// spent in phase 2 and also 1000 in phase 1; a surplus in one phase does not make up for a
// shortfall in another. For phase 1 the loop does not run and the answer is true.
bool KelvPlayer::PhaseUnlocked(int phase, const Dictionary<int, double>& spent) {
    for (int q = phase; q >= 2; --q) {
        Assert::Fatal(q > 0, "low phase");
        const auto before = spent.find(q - 1);
        if ((before == spent.end() ? 0 : before->second) < KelvAPTemplate::APToUnlockPhase(q)) {
            return false;
        }
    }
    // The loop is skipped for 0 and negative phases as well, so this check keeps them from passing
    // as unlocked.
    Assert::Fatal(phase >= 1, "low phase");
    return true;
}

// The totals are passed in, so a caller testing many templates can compute them once. They should
// come from SpentByPhase on this same player, since nothing here checks them against the records.
bool KelvPlayer::CanUnlock(const KelvAPTemplate& apTemplate, const Dictionary<int, double>& spent) const {
    return AvailableAP >= apTemplate.APToUnlock && !IsUnlocked(apTemplate) && PhaseUnlocked(apTemplate.Phase, spent);
}

// Creates the record and takes the price. The totals in the argument are not updated, so they must
// be computed again before judging whether the purchase has opened a further phase.
void KelvPlayer::Unlock(const KelvAPTemplate& apTemplate, const Dictionary<int, double>& spent) {
    Assert::Fatal(CanUnlock(apTemplate, spent), "Can't unlock");
    KelvAP ap;
    ap.DateUnlocked = TimeZk::Now();
    ap.APSpentToUnlock = apTemplate.APToUnlock;
    ap.Value = apTemplate.InitialValue;
    // The same choice of map as in TryGetAPFromTemplate; the two must agree, or the record would
    // not be found again.
    if (apTemplate.ResourceType) {
        OreAP[*apTemplate.ResourceType] = ap;
    } else {
        AP[apTemplate.ID] = ap;
    }
    AvailableAP -= apTemplate.APToUnlock;
    Assert::Fatal(AvailableAP >= 0, "neg");
}

// False for an advancement that is still locked, one too dear for the balance, or one already at
// its maximum. Without a maximum only the cost limits it.
bool KelvPlayer::CanUpgrade(const KelvAPTemplate& apTemplate) const {
    const KelvAP* ap = TryGetAPFromTemplate(apTemplate);
    if (!ap || AvailableAP < ap->CostToUpgrade(apTemplate)) {
        return false;
    }
    // The tolerance absorbs floating-point error and stays below the smallest step in the table,
    // 0.02. With a maximum of 0.25, a value of 0.23 can still be raised and 0.25 cannot.
    return !apTemplate.MaximumValue || std::abs(ap->Value - *apTemplate.MaximumValue) >= 0.01;
}

// Buys one step. A refusal throws before anything has changed, so the record and the balance stay
// as they were.
void KelvPlayer::Upgrade(const KelvAPTemplate& apTemplate) {
    if (!CanUpgrade(apTemplate)) {
        throw std::runtime_error("Can't upgrade");
    }
    KelvAP* ap = TryGetAPFromTemplate(apTemplate);
    Assert::Fatal(ap != nullptr, "ap is null");
    // Taken before the record changes, so the price charged is the one that CanUpgrade compared
    // with the balance.
    const double cost = ap->CostToUpgrade(apTemplate);
    ap->TimesUpgraded += 1;
    ap->TotalAPSpentUpgrading += cost;
    ap->LastDateUpgraded = TimeZk::Now();
    // Rounded at every step so that errors do not build up over many upgrades: 0.1 + 0.05 comes
    // out slightly above 0.15 in binary and is put back to 0.15.
    ap->Value = RoundValue(ap->Value + apTemplate.ValueIncreasesBy);
    if (apTemplate.MaximumValue) {
        const double max = *apTemplate.MaximumValue;
        // The direction of the step tells which side of the maximum is too far: above it for a
        // growing value, below it for a shrinking one.
        if ((apTemplate.ValueIncreasesBy > 0 && ap->Value > max) ||
            (apTemplate.ValueIncreasesBy <= 0 && ap->Value < max)) {
            ap->Value = max;
        }
    }
    AvailableAP -= cost;
    Assert::Fatal(AvailableAP >= 0, "neg");
}

// Snaps a value to a whole number, or else to hundredths, but only when it is already within a
// tiny error of one. 2.9999999 becomes 3, while a true fraction is kept.
double KelvPlayer::RoundValue(double value) {
    const double whole = SharedUtility::Round(value);
    if (std::abs(whole - value) < 0.0001) {
        return whole;
    }
    // The tolerance applies to the value times 100. A value of 0.125 gives 12.5, which is half a
    // unit from a whole number, so it falls through and is returned unchanged; steps of 0.025
    // depend on this.
    const double hundredths = SharedUtility::Round(value * 100);
    if (std::abs(hundredths - value * 100) < 0.0001) {
        return hundredths / 100;
    }
    return value;
}

// Gives every advancement up and sets the balance afresh instead of adding a refund to it. With
// 5000 AP earned and SAStartingAP at 2 the balance becomes 5200, whatever was left before. With
// both maps empty, SpentByPhase finds nothing, so phases 2 to 4 are locked again.
void KelvPlayer::ResetAllSpentAP() {
    AP.clear();
    OreAP.clear();
    // The AP that super-ascends hand out at the start of a run were never counted as earned; they come back too.
    AvailableAP = TotalAPEarned + SAStartingAP * 100.0;
    APResets += 1;
}

}  // namespace quorvel
