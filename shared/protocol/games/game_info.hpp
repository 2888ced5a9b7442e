/*
 * Describes a game as one row of a list, with its players, open seats, settings summary and
 * tournament link. One Fields function in each record names the members for any io object, and the
 * marks after a member (NoXml, Xml, XmlWith, XmlOr) say how a saved game's header treats it. The
 * same list thus serves both the full record and the smaller XML form. The names given by Xml must
 * agree with those in XmlOrder. Rows for hosted games come from CreateWithoutChatInfo, which
 * leaves the flags for waiting chat to be set by others.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class BinaryIO;
class GameSettings;
class SerializeHelper;
struct XmlAttributeOrder;
class GameZk;
struct GamePlayer;
struct MapDetails;

/// A colour as saves hold it: its place in the palette, which must be one.
struct PaletteColorForm {
    // Takes an optional to fit a nullable member, but throws when it is empty.
    std::string Write(const std::optional<GameColor>& color) const;
    // Throws FormatError when the number is not a valid palette index.
    GameColor Read(std::string_view text) const;
};

// One player's part of a GameInfo row. It holds copies of the values, so it does not follow later
// changes to the GamePlayer it was made from.
struct GameInfoPlayer {
    // Empty for a seat that has no colour yet.
    std::optional<GameColor> Color;
    bool ColorLockedIn = false;
    bool HasCommittedOrders = false;
    int HighestTurnWatched = 0;
    bool IsAI = false;
    std::string Name;
    PlayerIDType PlayerID;
    GamePlayerState State = GamePlayerState::Invited;
    // NoTeam marks a player who plays alone, and is the value until a team is set.
    TeamIDType Team = NoTeam;
    bool WasOpenSeat = false;

    /// A saved game's header keeps a part, under its own names. The AIs' orders are not saved, since the AIs
    /// decide again after loading.
    void Fields(auto& io) {
        // ColorXml is used in place of the plain attribute because the colour may be missing and
        // is saved as a palette index.
        io("Color", Color, XmlWith(ColorXml));
        // Left out of the XML, so a player read from a saved header into a new record keeps the
        // default, false.
        io("ColorLockedIn", ColorLockedIn, NoXml);
        // Saved as "Committed". The lambda captures this because the rule also needs IsAI, which
        // the io object does not pass; the captured pointer is meant for use during this call.
        io("HasCommittedOrders", HasCommittedOrders, Xml("Committed"),
           XmlWith([this](auto h, const char* name, bool& committed) { CommittedXml(h, name, committed, IsAI); }));
        io("HighestTurnWatched", HighestTurnWatched, NoXml);
        io("IsAI", IsAI);
        io("Name", Name, XmlWith(TextUnlessEmpty));
        // The XML name "ID" is also the first entry of XmlOrder.
        io("PlayerID", PlayerID, Xml("ID"));
        io("State", State);
        io("Team", Team);
        io("WasOpenSeat", WasOpenSeat, NoXml);
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    static void ColorXml(SerializeHelper h, const char* name, std::optional<GameColor>& color);
    static void CommittedXml(SerializeHelper h, const char* name, bool& committed, bool isAI);
    static void TextUnlessEmpty(SerializeHelper h, const char* name, std::string& text);
};

/// Links a listed game to its tournament.
struct GameInfoTournament {
    std::optional<TournamentCoinStructure> CoinStructureOpt;
    // The braces give the enumerator whose value is 0, not an indeterminate value.
    TournamentState State{};
    int TournamentID = 0;

    void Fields(auto& io) {
        io("CoinStructureOpt", CoinStructureOpt);
        io("State", State);
        io("TournamentID", TournamentID);
    }
};

/// One game as a list shows it.
struct GameInfo {
    int AtStartDivideIntoTeamsOfIfOpenGame = 0;  ///< The size of the random teams; 0 or less for none.
    TimeSpan AutoBoot;
    // Empty for a game whose settings have no automatic game ID.
    std::optional<std::string> AutoGameIDOpt;
    int CoinEntryFee = 0;
    int CoinPrize = 0;
    TimeSpan DirectBoot;
    GameFogLevel FogLevel = GameFogLevel::Foggy;
    GameIDType GameID;
    DateTime LastTurnTime;
    MapIDType MapID;
    int MapRev = 0;
    std::optional<int> MegaGame;  ///< Its number of seats.
    std::string Name;
    int NumberOfTurns = 0;
    // One entry for each open seat, so a team with two open seats appears twice.
    std::vector<TeamIDType> OpenSeats;
    std::vector<GameInfoPlayer> Players;
    bool PrivateMessagesWaiting = false;
    bool PublicChatWaiting = false;
    bool RealTimeGame = false;
    // CreateWithoutChatInfo sets this to true, unlike the default here.
    bool SeenEndGameWindow = false;
    // Filled for rows made by CreateWithoutChatInfo. NoXml keeps it out of saved headers, so check
    // it before use on a row read from one.
    std::optional<GameInfoSettings> SettingsOpt;
    GameState State = GameState::WaitingForPlayers;
    bool TeamChatWaiting = false;
    TimeSpan TimeBanked;
    // Empty for a game that belongs to no tournament.
    std::optional<GameInfoTournament> TournamentOpt;
    TimeSpan WaitingFor;  ///< How long the current turn has been waiting.

    /// The row of a game that is hosted here.
    static GameInfo CreateWithoutChatInfo(const GameZk& game, const GameSettings& settings,
                                          std::string cachedSettingString, const MapDetails& map, TimeSpan waitingFor,
                                          int coinEntryFee, int coinPrize,
                                          const std::function<std::string(const GamePlayer&)>& getPlayerName);

    /// The turn being played.
    int TurnNumber() const;
    std::string NameLowered() const;
    // Makes a lowered copy of the name on each call. Code that already holds one can pass it to
    // IsLotteryStatic and save that work.
    bool IsLottery() const { return IsLotteryStatic(NameLowered()); }
    static bool IsLotteryStatic(std::string_view nameLowered);

    /// A saved game's header keeps a part, under its own names.
    void Fields(auto& io) {
        io("AtStartDivideIntoTeamsOfIfOpenGame", AtStartDivideIntoTeamsOfIfOpenGame, NoXml);
        io("AutoBoot", AutoBoot, NoXml);
        io("AutoGameIDOpt", AutoGameIDOpt, NoXml);
        io("CoinEntryFee", CoinEntryFee, NoXml);
        io("CoinPrize", CoinPrize, NoXml);
        io("DirectBoot", DirectBoot, NoXml);
        io("FogLevel", FogLevel, Xml("Fog"));
        io("GameID", GameID, Xml("ID"));
        io("LastTurnTime", LastTurnTime, NoXml);
        io("MapID", MapID, Xml("Map"));
        // Uses 0 as the value for a header that has no MapDev.
        io("MapRev", MapRev, Xml("MapDev"), XmlOr(0));
        io("MegaGame", MegaGame, NoXml);
        io("Name", Name);
        io("NumberOfTurns", NumberOfTurns, Xml("NumTurns"));
        io("OpenSeats", OpenSeats, NoXml);
        // Carries no mark of its own; each player's Fields decides what the header keeps of that
        // player.
        io("Players", Players);
        io("PrivateMessagesWaiting", PrivateMessagesWaiting, NoXml);
        io("PublicChatWaiting", PublicChatWaiting, NoXml);
        io("RealTimeGame", RealTimeGame, NoXml);
        io("SeenEndGameWindow", SeenEndGameWindow, NoXml);
        io("SettingsOpt", SettingsOpt, NoXml);
        io("State", State);
        io("TeamChatWaiting", TeamChatWaiting, NoXml);
        io("TimeBanked", TimeBanked, NoXml);
        io("TournamentOpt", TournamentOpt, NoXml);
        io("WaitingFor", WaitingFor, NoXml);
    }
    static const XmlAttributeOrder& XmlOrder();
};

}  // namespace quorvel
