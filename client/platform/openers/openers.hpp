#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
enum class CreateMode;
class GameTemplate;
class LiveVM;
class ServerGameSP;
struct GameTemplateInfo;
struct CustomScenario;
struct MapDetails;
}  // namespace quorvel

/// Every screen that is opened from outside its own folder: `Open::FullProfile(Stack(), playerID)`. Records are passed
/// by reference to a forward declaration, to keep this header light.
namespace quorvel::Open {

// Games.
inline constexpr Opener<GameIDType, std::string /*debugText*/, bool /*isKelvArena*/> MultiPlayerGame{"Multi-player"};
inline constexpr Opener<std::shared_ptr<ServerGameSP>> SinglePlayerGame{"Playing"};
inline constexpr Opener<TemplateIDType> LevelDetails{"The level's page"};
inline constexpr Opener<std::string /*details*/> ServerModError{"The report of a mod's failure"};

// The dialogs of an open game, over its screen.
inline constexpr Opener<LiveVM&, int /*defenders*/> AttackAnalysis{"Attack analysis"};
inline constexpr Opener<LiveVM&, bool /*goToGraphs*/> GameStatistics{"The statistics"};
inline constexpr Opener<LiveVM&> VoteToEnd{"Voting to end the game"};
inline constexpr Opener<LiveVM&> OtherPlayersCards{"Other players' cards"};
inline constexpr Opener<LiveVM&> MoveOrder{"The move order"};
/// Opens the autopilot's panel, or closes it when it is open.
inline constexpr Opener<LiveVM&> Autopilot{"The autopilot"};
inline constexpr Opener<LiveVM&> EndOfGame{"The end of the game"};
inline constexpr Opener<LiveVM&> GameSummary{"The game's summary"};

// Creating games.
inline constexpr Opener<bool /*singlePlayer*/, std::optional<MapIDType>> CreateGame{"Creating a game"};
inline constexpr Opener<CreateMode, const GameTemplate&, bool /*editTemplate*/> CreateGameFromTemplate{
    "Creating a game"};
inline constexpr Opener<std::shared_ptr<const MapDetails>, const CustomScenario&> CustomScenarioViewer{
    "The scenario viewer"};

// The account.
inline constexpr Opener<std::function<void()> /*signedIn*/> SignInScreen{"Signing in"};
inline constexpr Opener<std::string /*forAnalytics*/, std::string /*messageIfLoginRequired*/,
                        std::function<void()> /*named*/>
    PromptForNameAndColor{"Choosing a name"};
inline constexpr Opener<> Suspended{"The page on your account's suspension"};
inline constexpr Opener<> Settings{"The settings screen"};
inline constexpr Opener<PlayerIDType> FullProfile{"The player's profile"};
inline constexpr Opener<> PlayerSearch{"Searching for players"};
inline constexpr Opener<> InAppNotifications{"The list of notifications"};
inline constexpr Opener<> CoinWheel{"The coin wheel"};

// Maps.
inline constexpr Opener<MapFamilyIDType> MapPage{"The map's page"};
inline constexpr Opener<MapIDType> MapPreview{"The map preview"};
/// The templates that a level-up has unlocked, in the order the server gave them.
inline constexpr Opener<std::vector<GameTemplateInfo>> TemplatesUnlocked{"The templates you unlocked"};
inline constexpr Opener<> MapDesigner{"The map designer"};
inline constexpr Opener<int /*week*/> MapOfTheWeek{"The map of the week"};

// The community.
inline constexpr Opener<ClanIDType> Clan{"The clan's page"};
inline constexpr Opener<> ClanWar{"The clan war"};
inline constexpr Opener<> ClanWars{"The list of clan wars"};
inline constexpr Opener<int /*warID*/> ClanWarSeason{"The clan war"};
inline constexpr Opener<int /*timeslotID*/> ClanWarTimeslot{"The clan war"};
inline constexpr Opener<int /*warID*/, TerritoryIDType> ClanWarTerritoryNews{"The clan war"};
inline constexpr Opener<int /*warID*/> ClanWarFinalRanks{"The clan war"};
inline constexpr Opener<> ChatRoom{"The chat room"};
inline constexpr Opener<DiscussionIDType, int /*offset*/> Discussion{"The discussion"};
inline constexpr Opener<PlayerIDType> SearchPrivateDiscussions{"Searching the mail"};
inline constexpr Opener<PlayerIDType, std::optional<std::string> /*name*/> SendMail{"Writing mail"};
inline constexpr Opener<> Forums{"The forums"};

// Tournaments.
inline constexpr Opener<> Tournaments{"The list of tournaments"};
inline constexpr Opener<int /*tournamentID*/> Tournament{"The tournament's page"};

// The Idle mode.
inline constexpr Opener<> Kelv{"Quorvel Idle"};

// For developers.
inline constexpr Opener<> DebugMenu{"The debug menu"};
inline constexpr Opener<> ModDevelopment{"Mod development"};
inline constexpr Opener<> ModDevelopmentLog{"The mod log"};

}  // namespace quorvel::Open
