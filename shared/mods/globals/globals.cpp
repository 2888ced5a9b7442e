/*
 * Installs the names that a mod's script finds ready: the two GUID functions, a small test proxy
 * and the table Zk. A read of a Zk key tries the enumerations, then the constructor tables, then a
 * few single values, and the first match answers. The tables behind the keys are built when they
 * are read, not when the script starts. Unknown keys and assignments throw, so a misspelt name
 * shows itself at once instead of reading as nil.
 */
#include "shared/mods/globals/globals.hpp"

#include <fmt/format.h>

#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/turn_phase.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/state_proxies.hpp"

namespace quorvel::mods {
namespace {

// One enumeration under its key in Zk. The member names are what mods write in their scripts, so a
// changed text breaks the mods that use it, even where the C++ name stays.
struct EnumTable {
    const char* Key;
    std::vector<std::pair<std::string, int>> Members;
};

template <class E>
std::pair<std::string, int> Member(const char* name, E value) {
    // The number is the enumerator's own value, so a mod can hand it straight back to a
    // constructor that casts it to the same enumeration.
    return {name, static_cast<int>(value)};
}

/// The enumerations as mods see them: the game's own values, not renumbered.
const std::vector<EnumTable>& EnumTables() {
    // Built at the first call and never changed afterwards. The ToString functions handed to
    // scripts keep pointers into it, so it must stay static and must not be edited at run time.
    static const std::vector<EnumTable> tables{
        {"ResourceType", {Member("Gold", ResourceType::Gold)}},
        {"StandingFogLevel",
         {Member("You", StandingFogLevel::You), Member("Visible", StandingFogLevel::Visible),
          Member("OwnerOnly", StandingFogLevel::OwnerOnly), Member("Fogged", StandingFogLevel::Fogged)}},
        {"StructureType",
         {Member("City", StructureType::City), Member("ArmyCamp", StructureType::ArmyCamp),
          Member("Mine", StructureType::Mine), Member("Smelter", StructureType::Smelter),
          Member("Crafter", StructureType::Crafter), Member("Market", StructureType::Market),
          Member("ArmyCache", StructureType::ArmyCache), Member("MoneyCache", StructureType::MoneyCache),
          Member("ResourceCache", StructureType::ResourceCache), Member("MercenaryCamp", StructureType::MercenaryCamp),
          Member("Power", StructureType::Power), Member("Draft", StructureType::Draft),
          Member("Arena", StructureType::Arena), Member("Hospital", StructureType::Hospital),
          Member("DigSite", StructureType::DigSite), Member("Attack", StructureType::Attack),
          Member("Mortar", StructureType::Mortar), Member("Recipe", StructureType::Recipe)}},
        {"GameState",
         {Member("WaitingForPlayers", GameState::WaitingForPlayers), Member("Playing", GameState::Playing),
          Member("Finished", GameState::Finished),
          Member("DistributingTerritories", GameState::DistributingTerritories)}},
        {"GamePlayerState",
         {Member("Invited", GamePlayerState::Invited), Member("Playing", GamePlayerState::Playing),
          Member("Eliminated", GamePlayerState::Eliminated), Member("Won", GamePlayerState::Won),
          Member("Declined", GamePlayerState::Declined), Member("RemovedByHost", GamePlayerState::RemovedByHost),
          Member("SurrenderAccepted", GamePlayerState::SurrenderAccepted), Member("Booted", GamePlayerState::Booted),
          Member("EndedByVote", GamePlayerState::EndedByVote)}},
        {"GameFogLevel",
         {Member("NoFog", GameFogLevel::NoFog), Member("LightFog", GameFogLevel::LightFog),
          Member("ModerateFog", GameFogLevel::ModerateFog), Member("Foggy", GameFogLevel::Foggy),
          Member("VeryFoggy", GameFogLevel::VeryFoggy), Member("ExtremeFog", GameFogLevel::ExtremeFog)}},
        {"MoveOrderEnum",
         {Member("Random", MoveOrderEnum::Random), Member("Cycle", MoveOrderEnum::Cycle),
          Member("NoLuckCycle", MoveOrderEnum::NoLuckCycle)}},
        {"RoundingModeEnum",
         {Member("WeightedRandom", RoundingModeEnum::WeightedRandom),
          Member("StraightRound", RoundingModeEnum::StraightRound)}},
        {"ActiveCardExpireBehaviorOptions",
         {Member("EndOfTurn", ActiveCardExpireBehaviorOptions::EndOfTurn),
          Member("BeginningOfNextTurn", ActiveCardExpireBehaviorOptions::BeginningOfNextTurn)}},
        {"ReinforcementCardMode",
         {Member("Fixed", ReinforcementCardMode::Fixed),
          Member("ProgressiveByNumberOfTerritories", ReinforcementCardMode::ProgressiveByNumberOfTerritories),
          Member("ProgressiveByTurnNumber", ReinforcementCardMode::ProgressiveByTurnNumber)}},
        {"TerritoryConnectionWrap",
         {Member("Normal", TerritoryConnectionWrap::Normal),
          Member("WrapHorizontally", TerritoryConnectionWrap::WrapHorizontally),
          Member("WrapVertically", TerritoryConnectionWrap::WrapVertically)}},
        {"TurnPhase",
         {Member("Purchase", TurnPhase::Purchase), Member("CardsWearOff", TurnPhase::CardsWearOff),
          Member("Discards", TurnPhase::Discards), Member("OrderPriorityCards", TurnPhase::OrderPriorityCards),
          Member("SpyingCards", TurnPhase::SpyingCards), Member("ReinforcementCards", TurnPhase::ReinforcementCards),
          Member("Deploys", TurnPhase::Deploys), Member("BombCards", TurnPhase::BombCards),
          Member("EmergencyBlockadeCards", TurnPhase::EmergencyBlockadeCards), Member("Airlift", TurnPhase::Airlift),
          Member("Gift", TurnPhase::Gift), Member("Attacks", TurnPhase::Attacks),
          Member("BlockadeCards", TurnPhase::BlockadeCards), Member("DiplomacyCards", TurnPhase::DiplomacyCards),
          Member("SanctionCards", TurnPhase::SanctionCards), Member("ReceiveCards", TurnPhase::ReceiveCards)}},
        {"AttackTransferEnum",
         {Member("Attack", AttackTransferEnum::Attack), Member("Transfer", AttackTransferEnum::Transfer),
          Member("AttackTransfer", AttackTransferEnum::AttackTransfer)}},
        {"ModOrderControl",
         {Member("Keep", ModOrderControl::Keep), Member("Skip", ModOrderControl::Skip),
          Member("SkipAndSupressSkippedMessage", ModOrderControl::SkipAndSupressSkippedMessage)}},
    };
    return tables;
}

// Builds a new map on each read: a name for every member, with its number, and beside them a
// ToString function that goes the other way, from number to name.
LuaValue EnumTableValue(const EnumTable& table) {
    auto map = std::make_shared<HostMap>();
    for (const auto& [name, value] : table.Members) {
        map->Add(name, value);
    }
    // Points into the static list, which outlives every script, so the function needs no copy of
    // the members.
    const auto* members = &table.Members;
    map->Add("ToString", MakeHostFunction<1>([members](const LuaValue& value) {
                 const int number = FromLua<int>(value);
                 // Searched in the order listed, so if two members shared a number the first would
                 // give its name. For the number of TurnPhase::Attacks, the answer is "Attacks".
                 for (const auto& [name, member] : *members) {
                     if (member == number) {
                         return LuaValue(name);
                     }
                 }
                 // A number that belongs to no member is no error: it comes back as its digits, so
                 // a mod can still print it.
                 return LuaValue(fmt::format("{}", number));
             }));
    return std::shared_ptr<const HostMap>(std::move(map));
}

/// The keys that `Zk` itself does not hold.
std::optional<LuaValue> Fallback(const std::string& key) {
    // The IDs that stand for no real player, taken from TerritoryStanding so that a mod compares
    // against the same values that the standings hold.
    if (key == "PlayerID") {
        auto map = std::make_shared<HostMap>();
        map->Add("AvailableForDistribution", ToLua(TerritoryStanding::AvailableForDistribution));
        map->Add("Neutral", ToLua(TerritoryStanding::NeutralPlayerID));
        map->Add("Fog", ToLua(TerritoryStanding::FogPlayerID));
        return std::shared_ptr<const HostMap>(std::move(map));
    }
    if (key == "CardID") {
        auto map = std::make_shared<HostMap>();
        for (const CardType& card : CardType::All()) {
            std::string name(card.Name);
            // The suffix has to go before the spaces do, since the test looks for a space in front
            // of "Card". "Order Priority Card" has 19 characters, is cut to the 14 of "Order
            // Priority", and then loses its space to become "OrderPriority". A name without the
            // suffix loses its spaces only.
            if (name.ends_with(" Card")) {
                name.resize(name.size() - 5);
            }
            std::erase(name, ' ');
            map->Add(name, ToLua(card.CardID));
        }
        return std::shared_ptr<const HostMap>(std::move(map));
    }
    if (key == "IsVersionOrHigher") {
        return MakeHostFunction<1>([](const LuaValue& version) {
            // Only a text will do. A number is refused rather than converted, as a version written
            // as a number could lose digits: 5.10 would turn into 5.1.
            const auto* text = std::get_if<std::string>(&version);
            if (!text) {
                throw std::invalid_argument("IsVersionOrHigher takes a version text");
            }
            // The running version is on the left, so the result is true when it is newer than the
            // one asked for or the same, where the comparison gives 0.
            return LuaValue(Version::CompareVersions(Version::Current, *text) >= 0);
        });
    }
    if (key == "CancelClickIntercept") {
        return LuaValue(LuaScript::CancelClickIntercept);
    }
    return std::nullopt;
}

LuaValue ZkTable(LuaScript& script) {
    // The functions below keep this pointer, not a copy, so the script must outlive the table and
    // whatever is read from it.
    LuaScript* owner = &script;
    return script.LuaMetatable(
        std::nullopt, std::nullopt,
        [owner](const std::string& key) -> LuaValue {
            // A key is a std::string, so this compares the text and not the pointers. Enumerations
            // come first: a constructor table given the key of an enumeration could never be
            // reached.
            for (const EnumTable& table : EnumTables()) {
                if (key == table.Key) {
                    return EnumTableValue(table);
                }
            }
            // Nothing here means only that the key names no constructor table, and the search goes
            // on.
            if (auto constructors = ConstructorTable(key, *owner)) {
                return std::move(*constructors);
            }
            if (auto value = Fallback(key)) {
                return std::move(*value);
            }
            // The lambda has no value to return past this point, so Throw must not come back.
            Throw(fmt::format("Key {} does not exist in Zk", key));
        },
        [](const std::optional<std::string>&, const LuaValue&) { Throw("Zk cannot be assigned into"); });
}

}  // namespace

void RegisterGlobals(LuaScript& script) {
    // One function under two names. Each call makes another GUID and returns it as text.
    const auto newGuid = MakeHostFunction<0>([] { return LuaValue(Guid::NewGuid().ToString()); });
    script.RegisterGlobalObject("uuid", newGuid);
    script.RegisterGlobalObject("NewGuid", newGuid);
    // The smallest proxy there is, for trying out how proxies read and refuse.
    script.RegisterGlobalObject(
        "TestProxy2", MakeHostFunction<1>([&script](const LuaValue& initial) {
            // The argument is converted before the proxy exists, so a value that is no text fails
            // here and not at a later read. The script is captured by reference and must outlive
            // the function.
            return ModProxyRO(std::make_shared<const TestProxy2>(TestProxy2{ImportFromLua_String(initial)}), script);
        }));
    script.RegisterGlobalObject("Zk", ZkTable(script));
}

}  // namespace quorvel::mods
