/*
 * Builds the list row of a game and supplies the special XML rules that the row's Fields functions
 * refer to. CreateWithoutChatInfo copies from the game, its settings and its map, then adds the
 * cached settings text, the tournament link and one summary for each player. The XML helpers serve
 * reading and writing with the same code, and ask the SerializeHelper for the direction where the
 * two must differ.
 */
#include "shared/protocol/games/game_info.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

// Takes the name by value, so the text that getPlayerName returns is moved into the record and not
// copied again.
GameInfoPlayer Summarize(const GamePlayer& player, std::string name) {
    return {
        .Color = player.Color,
        .ColorLockedIn = player.ColorLockedIn,
        .HasCommittedOrders = player.HasCommittedOrders,
        .HighestTurnWatched = player.HighestTurnWatched,
        .IsAI = player.IsAI(),
        .Name = std::move(name),
        .PlayerID = player.ID(),
        .State = player.State,
        .Team = player.Team,
        .WasOpenSeat = player.WasOpenSeat,
    };
}

}  // namespace

GameInfo GameInfo::CreateWithoutChatInfo(const GameZk& game, const GameSettings& settings,
                                         std::string cachedSettingString, const MapDetails& map, TimeSpan waitingFor,
                                         int coinEntryFee, int coinPrize,
                                         const std::function<std::string(const GamePlayer&)>& getPlayerName) {
    // Checked before any work is done. An empty std::function would otherwise throw only when the
    // loop reaches a player, and a game without players would hide the mistake.
    Assert::Fatal(getPlayerName, "getPlayerName is null");
    // Designated initializers must keep the order in which GameInfo declares its members. Those
    // not named here, such as the chat flags and TimeBanked, keep their defaults.
    GameInfo info{
        .AtStartDivideIntoTeamsOfIfOpenGame = settings.AtStartDivideIntoTeamsOf,
        .AutoBoot = settings.AutoBootTime,
        .AutoGameIDOpt = settings.AutoGameID,
        .CoinEntryFee = coinEntryFee,
        .CoinPrize = coinPrize,
        .DirectBoot = settings.DirectBootTime,
        .FogLevel = settings.FogLevel,
        .GameID = game.ID,
        .LastTurnTime = game.LastTurnTime,
        .MapID = settings.MapID,
        .MapRev = map.VisionRevision,
        .MegaGame = settings.MegaGame,
        .Name = settings.Name,
        .NumberOfTurns = game.NumberOfTurns,
        .OpenSeats = SharedUtility::Select(game.OpenSeats, &GameOpenSeat::Team),
        .RealTimeGame = settings.RealTimeGame,
        .SeenEndGameWindow = true,
        .SettingsOpt = GameInfoSettings::Create(settings, &map),
        .State = game.State,
        .WaitingFor = waitingFor,
    };
    // Must come after the initializer above, which fills SettingsOpt.
    info.SettingsOpt->CachedSettingsString = std::move(cachedSettingString);
    // A game outside any tournament leaves TournamentOpt empty. CoinStructureOpt is not filled
    // here.
    if (settings.TournamentID) {
        info.TournamentOpt = {.State = TournamentState::WaitingForPlayers, .TournamentID = *settings.TournamentID};
    }
    for (const GamePlayer& player : Values(game.Players)) {
        info.Players.push_back(Summarize(player, getPlayerName(player)));
    }
    return info;
}

int GameInfo::TurnNumber() const {
    // Four turns give 5. At the largest int the result stays there, where a plain addition would
    // overflow.
    return SaturatingAdd(NumberOfTurns, 1);
}

std::string GameInfo::NameLowered() const {
    return ToLower(Name);
}

// Expects lower-case text, as NameLowered gives it, since both search words are in lower case: "My
// Lotto 3" becomes "my lotto 3" and matches the second.
bool GameInfo::IsLotteryStatic(std::string_view nameLowered) {
    return ContainsText(nameLowered, "lottery") || ContainsText(nameLowered, "lotto");
}

// value() throws std::bad_optional_access for an empty colour, so this form can write only a
// colour that is set.
std::string PaletteColorForm::Write(const std::optional<GameColor>& color) const {
    return std::to_string(color.value().Index);
}

GameColor PaletteColorForm::Read(std::string_view text) const {
    const int index = SharedUtility::ParseInt(text);
    // The index comes from a file, so it is checked before FromIndex uses it, and the error names
    // the bad number.
    if (!GameColor::IsValidIndex(index)) {
        throw FormatError("There is no colour " + std::to_string(index));
    }
    return GameColor::FromIndex(index);
}

// These are the XML names that Fields gives, such as "Committed" for HasCommittedOrders, so a
// rename there must be made here as well.
const XmlAttributeOrder& GameInfoPlayer::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"ID", "Color", "State", "Committed", "Team", "IsAI", "Name"}};
    return order;
}

void GameInfoPlayer::ColorXml(SerializeHelper h, const char* name, std::optional<GameColor>& color) {
    // A seat may be saved before it has a colour, as the body keeps it.
    h.NullableAttribute(name, color, PaletteColorForm());
}

void GameInfoPlayer::CommittedXml(SerializeHelper h, const char* name, bool& committed, bool isAI) {
    // Writing goes through a copy, so saving does not clear the flag in the live record. Reading
    // fills the member itself and ignores isAI, which Fields has not yet read at that point.
    bool saved = committed && !isAI;
    h.Attribute(name, h.IsSerializing() ? saved : committed);
}

void GameInfoPlayer::TextUnlessEmpty(SerializeHelper h, const char* name, std::string& text) {
    // An empty name is left out when writing; when reading, the call is always made, with empty
    // text as the fallback.
    if (h.IsDeserializing() || !text.empty()) {
        h.AttributeOr(name, text, "");
    }
}

// Lists XML names, not member names: "MapDev" is MapRev and "Fog" is FogLevel.
const XmlAttributeOrder& GameInfo::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"ID", "State", "Map", "MapDev", "Name", "NumTurns", "Fog"}};
    return order;
}

}  // namespace quorvel
