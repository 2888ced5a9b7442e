/*
 * Turns the JSON text held in the clan war records into typed values and back, and works out
 * territory costs and time slot starts from a season's settings. The readers go through the small
 * helpers at the top, which throw on the wrong JSON shape. Nothing is cached, so a caller that
 * needs a value repeatedly should keep it.
 */
#include "shared/protocol/clans/clan_war.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {
namespace {

using namespace JsonValueUtility;

JsonValue ParseObject(std::string_view text) {
    return AsObjectOrThrow(Parse(text));
}

template <class Element>
std::vector<Element> ReadNumbers(const JsonValue& array) {
    std::vector<Element> numbers;
    for (const JsonValue& number : AsArrayOrThrow(array)) {
        numbers.emplace_back(AsIntOrThrow(number));
    }
    return numbers;
}

// JSON object keys are strings, so the player number is parsed out of the key, while the ID beside
// it must be a JSON integer. PrintPlayers writes the same shape.
template <class ID>
Dictionary<PlayerIDType, ID> ParsePlayers(std::string_view text) {
    const JsonValue object = ParseObject(text);
    Dictionary<PlayerIDType, ID> players;
    for (const auto& [player, id] : object.items()) {
        players.emplace(PlayerIDType(SharedUtility::ParseInt(player)), ID(AsIntOrThrow(id)));
    }
    return players;
}

template <class ID>
std::string PrintPlayers(const Dictionary<PlayerIDType, ID>& players) {
    JsonValue object = JsonValue::object();
    for (const auto& [player, id] : players) {
        SetNumber(object, player.ToString(), id.GetValue());
    }
    return Print(object);
}

}  // namespace

std::string ClanWar::SeasonName(int warID) {
    return fmt::format("Season {}", warID);
}

std::string ClanWar::ThumbnailDirectory(int warID) {
    return fmt::format("Data/ClanWar/{}/", warID);
}

Thumbnail ClanWar::MakeThumbnail(int warID, int rev) {
    return {.Path = fmt::format("{}thumb{}.jpg", ThumbnailDirectory(warID), rev), .Width = 560, .Height = 320};
}

std::vector<int> ClanWar::WinsPerTerritory() const {
    return ReadNumbers<int>(GetArrayOrThrow(ParseObject(Settings), "WinsPerTerritory"));
}

int ClanWar::MinutesBetweenTimeslots() const {
    return GetIntOrThrow(ParseObject(Settings), "MinutesBetweenTimeslots");
}

MapIDType ClanWar::MapID() const {
    return MapIDType(GetIntOrThrow(ParseObject(Settings), "MapID"));
}

std::vector<ClanWarReward> ClanWar::Rewards() const {
    return ClanWarReward::DeserializeList(GetArrayOrThrow(ParseObject(Settings), "Rewards"));
}

int ClanWar::WinsNeededForNextTerritory(int numTerrsOwned) const {
    const std::vector<int> wins = WinsPerTerritory();
    // With an empty list the index below would be -1, so this check has to come first.
    Assert::Fatal(!wins.empty(), "WinsPerTerritory is empty");
    // The last entry holds for all further territories.
    return wins.at(std::min(numTerrsOwned, static_cast<int>(wins.size()) - 1));
}

DateTime ClanWar::NextTimeslotToBeCreatedAt(DateTime now, DateTime mostRecentMidnight) const {
    const TimeSpan interval = TimeSpan::FromMinutes(MinutesBetweenTimeslots());
    // Guards the remainder below against division by zero.
    Assert::Fatal(interval > TimeSpan::Zero, "MinutesBetweenTimeslots must be positive");
    // Steps one interval ahead, then drops the time already elapsed in the current one. With 30
    // minutes, 10:10 is 610 minutes after midnight, remainder 10, giving 10:30; at exactly 10:30
    // the remainder is 0, giving 11:00.
    return now + interval - TimeSpan::FromTicks((now - mostRecentMidnight).Ticks() % interval.Ticks());
}

Dictionary<PlayerIDType, TemplateIDType> ClanWarTimeslot::NoGamesMadeForList() const {
    return ParsePlayers<TemplateIDType>(NoGamesMadeFor);
}

void ClanWarTimeslot::SetNoGamesMadeForList(const Dictionary<PlayerIDType, TemplateIDType>& players) {
    NoGamesMadeFor = PrintPlayers(players);
}

Dictionary<PlayerIDType, ClanIDType> ClanWarGame::PlayersDict() const {
    return ParsePlayers<ClanIDType>(Players);
}

void ClanWarGame::SetPlayersDict(const Dictionary<PlayerIDType, ClanIDType>& players) {
    Players = PrintPlayers(players);
}

std::vector<PlayerIDType> ClanWarTerritory::ContributorsList() const {
    // The text is a bare array, so it goes to Parse and not to ParseObject, which accepts objects
    // only.
    return ReadNumbers<PlayerIDType>(Parse(Contributors));
}

void ClanWarTerritory::SetContributorsList(const std::vector<PlayerIDType>& players) {
    // No players gives "[]", which is still a valid array for ContributorsList.
    Contributors = fmt::format("[{}]", SharedUtility::JoinToStrings(players, ","));
}

}  // namespace quorvel
