/*
 * Turns one game's data into what a row in a list of games shows: a strip of player boxes, a
 * thumbnail, an info line and a notification text. `Init` must come first, as it stores the game,
 * the mode and the viewer's own entry and lays out the boxes at once. The texts and the thumbnail
 * are worked out from that stored data when asked for. `Awaited` decides for the dots and the
 * texts alike whose orders are due, so that they agree. Game or player states that a switch does
 * not expect end in an exception.
 */
#include "shared/viewmodels/mygames/my_games_vm.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"

namespace quorvel {
namespace {

constexpr int kNoColor = 0x111111;
constexpr int kOpenSeatColor = 0xDDDDDD;
constexpr int kLightDot = 0xAAAAAA;

// The states that put an X on a box. Winning or a vote to end the game does not count as being
// out.
bool IsOut(GamePlayerState state) {
    return state == GamePlayerState::Eliminated || state == GamePlayerState::SurrenderAccepted ||
           state == GamePlayerState::Booted;
}

bool Awaited(const GameInfoPlayer& player) {
    return player.State == GamePlayerState::Playing && !player.HasCommittedOrders;
}

std::string Waiting(TimeSpan span) {
    return SharedUtility::TurnForFriendlyString(span, false, true, false, false);
}

// Being `[[noreturn]]`, it can close a `default` branch in functions that must return a value.
[[noreturn]] void Unexpected(std::string_view what) {
    throw std::logic_error(std::string(what));
}

}  // namespace

MyGamesGameVMTeam& MyGamesGameVMTeam::AddPlayers(const std::vector<GameInfoPlayer>& players) {
    Players.insert(Players.end(), players.begin(), players.end());
    return *this;
}

MyGamesGameVM& MyGamesGameVM::Init(const InitParameters& config, MyGamesGameVMMode mode, const GameInfo& info,
                                   const Player* playerOpt, const SavedSPEGame* speGameOpt) {
    Config = config;
    Game = info;
    Mode = mode;
    if (playerOpt) {
        // `UsOpt` is a copy of the viewer's entry, so later changes to `Game.Players` do not reach
        // it. It is not set here when the viewer is not in the game, and the texts then speak as
        // to an onlooker.
        const auto us = std::ranges::find(Game.Players, playerOpt->ID, &GameInfoPlayer::PlayerID);
        if (us != Game.Players.end()) {
            UsOpt = *us;
        }
    }
    // Only the pointer is kept, so the saved game must live as long as the info line may be asked
    // for.
    SavedSpeGame = speGameOpt;
    // Needs `Config` and `Game` set, as the boxes ask `Config` about blocked players.
    DoPlayerBoxes();
    GameName = Game.Name;
    return *this;
}

void MyGamesGameVM::DoPlayerBoxes() {
    // The map's order is the order of the strip: teams by ID, and within each the players by name,
    // then the open seats.
    std::map<TeamIDType, MyGamesGameVMTeam> teams;
    // Creates the team on first mention, whether by a player or by an open seat. The reference
    // stays good as others are added, since a `std::map` does not move its entries.
    const auto teamOf = [&](TeamIDType id) -> MyGamesGameVMTeam& { return teams.try_emplace(id, id).first->second; };
    for (const GameInfoPlayer& player : Game.Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            teamOf(player.Team).Players.push_back(player);
        }
    }
    for (const TeamIDType seat : Game.OpenSeats) {
        teamOf(seat).NumOpenSeats++;
    }
    int x = 0;
    std::vector<MyGamesGameVMBox> boxes;
    for (auto& [id, team] : teams) {
        // Stable, so that players of the same name keep the game's order.
        std::ranges::stable_sort(team.Players, [](const GameInfoPlayer& a, const GameInfoPlayer& b) {
            return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
        });
        for (const GameInfoPlayer& player : team.Players) {
            boxes.push_back(AddPlayerBox(Game, player, x));
            x += BoxWidth + SpaceBetweenBoxes;
        }
        for (int i = 0; i < team.NumOpenSeats; ++i) {
            boxes.push_back(AddOpenSeatBox(x));
            x += BoxWidth + SpaceBetweenBoxes;
        }
        // Players without a team stand side by side with no wider gap after them.
        if (id != NoTeam) {
            x += SpaceBetweenTeams;
            if (!boxes.empty()) {
                boxes.back().HasTeamSpaceAfter = true;
            }
        }
    }
    if (!boxes.empty()) {
        // No team follows the last box, so its mark is taken back. `x` is not: `TotalBoxesWidth`
        // still includes the space after the last box, and the team gap if there was one.
        boxes.back().HasTeamSpaceAfter = false;
    }
    Boxes = std::move(boxes);
    TotalBoxesWidth = x;
}

MyGamesGameVMBox MyGamesGameVM::AddPlayerBox(const GameInfo& game, const GameInfoPlayer& player, int x) const {
    MyGamesGameVMBox box;
    box.X = x;
    box.BackgroundColor = player.Color ? player.Color->IntColor() : kNoColor;
    // Worked out first, because the X, the tooltip and the dot's color all depend on it.
    box.DrawDot = DrawDot(game, player);
    box.DrawA = player.IsAI;
    box.DrawX = !box.DrawDot && IsOut(player.State);
    box.IsBlacklisted = Config.IsPlayerBlacklisted(player.PlayerID);
    box.ToolTip = ToolTip(game, player, box.DrawDot, box.IsBlacklisted);
    box.PlayerID = player.PlayerID;
    if (box.DrawDot) {
        // The dot must show against its box. It is light on the dark box of a player without a
        // color and wherever the foreground color for the background is not black; otherwise it is
        // black.
        const bool light = !player.Color || GameColor::ForegroundColorOrZero(box.BackgroundColor) != 0;
        box.DotColor = light ? kLightDot : 0;
    }
    return box;
}

MyGamesGameVMBox MyGamesGameVM::AddOpenSeatBox(int x) {
    return {.X = x, .DrawO = true, .ToolTip = "Open Seat", .BackgroundColor = kOpenSeatColor};
}

bool MyGamesGameVM::DrawDot(const GameInfo& game, const GameInfoPlayer& player) {
    // An AI gets no dot, even while its orders are outstanding.
    if (player.IsAI) {
        return false;
    }
    switch (game.State) {
        case GameState::WaitingForPlayers: return player.State == GamePlayerState::Invited;
        case GameState::Playing:
        case GameState::DistributingTerritories: return Awaited(player);
        case GameState::Finished: return false;
        default: Unexpected("DrawDot game state");
    }
}

std::string MyGamesGameVM::ToolTip(const GameInfo& game, const GameInfoPlayer& player, bool drawDot,
                                   bool isBlacklisted) {
    if (player.IsAI) {
        return "AI (computer-controlled player)";
    }
    // A seat invited by address may have no player name yet, and shows a general one instead.
    std::string tip =
        player.Name.empty() && InvitedAddress::IsSeat(player.PlayerID) ? InvitedAddress::Name : player.Name;
    if (isBlacklisted) {
        tip += " (on your block list)";
    }
    // A dotted player is still Invited or Playing, so returning here skips none of the endings
    // below.
    if (drawDot) {
        return tip + (game.State == GameState::WaitingForPlayers
                          ? ": Waiting for this player to join or decline the game"
                          : ": Waiting on this player to commit orders");
    }
    switch (player.State) {
        case GamePlayerState::Eliminated: return tip + ": This player has been eliminated.";
        case GamePlayerState::SurrenderAccepted: return tip + ": This player has surrendered.";
        case GamePlayerState::Booted: return tip + ": This player was booted from the game.";
        default: return tip;
    }
}

std::optional<std::string> MyGamesGameVM::TextInPlaceOfBoxes() const {
    if (!Game.MegaGame) {
        return std::nullopt;
    }
    // With 37 players and a `MegaGame` of 500 this reads "Mega game: 37 / 500".
    return fmt::format("Mega game: {} / {}", Game.Players.size(), *Game.MegaGame);
}

bool MyGamesGameVM::HasViewedTurn() const {
    return UsOpt && UsOpt->HighestTurnWatched >= Game.NumberOfTurns;
}

const Thumbnail& MyGamesGameVM::ImageThumbnail() {
    // Built on first use and then kept, so a change to `Game` after that does not change the
    // picture.
    if (!_imgThumbnail) {
        _imgThumbnail = GetImageThumbnail();
    }
    return *_imgThumbnail;
}

Thumbnail MyGamesGameVM::GetImageThumbnail() const {
    if (Mode == MyGamesGameVMMode::SPESavedGame || Mode == MyGamesGameVMMode::RecentGame) {
        return MapDetails::FogThumbnail(Game.MapID, Game.MapRev);
    }
    int turn = 0;
    // A player who has not watched the latest turn gets the one before it. With 5 turns, having
    // watched 5 gives turn 5 and having watched 4 gives turn 4; onlookers of a running game get 4
    // too. This test comes before the one for picking territories, so -1 is used only when it
    // fails.
    if (Game.State == GameState::Finished || (UsOpt && UsOpt->HighestTurnWatched >= Game.NumberOfTurns)) {
        turn = Game.NumberOfTurns;
    } else if (Game.State == GameState::DistributingTerritories) {
        turn = -1;
    } else {
        // Before the first turn the subtraction would give -1, which stands for the picking of
        // territories, so it stops at 0.
        turn = std::max(0, Game.NumberOfTurns - 1);
    }
    const MoveOrderEnum moveOrder = Game.SettingsOpt ? Game.SettingsOpt->MoveOrder : MoveOrderEnum::NoLuckCycle;
    const bool autoDist = Game.SettingsOpt ? Game.SettingsOpt->AutoDistribution : true;
    Thumbnail thumbnail = GameZk::TurnThumbnail(Game.State, Game.FogLevel, Game.MapID, turn, Game.GameID, Game.MapRev,
                                                moveOrder, autoDist);
    Assert::Fatal(!thumbnail.Path.empty(), "TurnThumbnail.Path is null");
    return thumbnail;
}

bool MyGamesGameVM::IsCoins() const {
    if (Game.CoinEntryFee > 0 || Game.CoinPrize > 0) {
        return true;
    }
    // A tournament counts only if its coin structure lists at least one prize.
    return Game.TournamentOpt && Game.TournamentOpt->CoinStructureOpt &&
           !Game.TournamentOpt->CoinStructureOpt->Prizes.empty();
}

std::optional<std::string> MyGamesGameVM::GetTurnNotificationText(bool myGamesPage) const {
    if (Mode != MyGamesGameVMMode::MultiPlayerGame || !UsOpt) {
        return std::nullopt;
    }
    // Also serves games still being played, for a viewer who is already out of one.
    const auto finished = [&]() -> std::optional<std::string> {
        if (!myGamesPage || ZkUtility::RemovedAtLobby(UsOpt->State)) {
            return std::nullopt;
        }
        // What is left is a player whose part has ended, such as by winning or being booted, and
        // who has not seen the closing window. A player who has committed orders is still Playing
        // and gets no text.
        if (UsOpt->State != GamePlayerState::Invited && UsOpt->State != GamePlayerState::Playing &&
            !Game.SeenEndGameWindow) {
            return "View Final Turn";
        }
        return std::nullopt;
    };
    switch (Game.State) {
        case GameState::WaitingForPlayers:
            return UsOpt->State == GamePlayerState::Invited ? std::optional<std::string>("Waiting for join")
                                                            : std::nullopt;
        case GameState::Playing:
        case GameState::DistributingTerritories:
            if (Awaited(*UsOpt)) {
                return "Your turn for " + Waiting(Game.WaitingFor);
            }
            return finished();
        case GameState::Finished: return finished();
        default: Unexpected("GetTurnNotificationText game state");
    }
}

std::string MyGamesGameVM::GetInfoLine() const {
    // The pieces bring their own leading spaces so that they can be joined freely. When the first
    // piece is empty, as for an open game, those spaces would otherwise start the line.
    return Trim(GetInfoLineInternal());
}

std::string MyGamesGameVM::PlayingText(const std::string& prefix) const {
    return fmt::format("{}Turn {}{}", prefix, Game.TurnNumber(), GetHoldingUpText(Game, UsOpt ? &*UsOpt : nullptr));
}

std::string MyGamesGameVM::GetInfoLineInternal() const {
    std::string prefix;
    if (Mode == MyGamesGameVMMode::SPESavedGame && SavedSpeGame && SavedSpeGame->DateSaved) {
        prefix = ToString(*SavedSpeGame->DateSaved) + ".  ";
    }
    // The viewer's own state goes before the game's: someone eliminated reads that, even while the
    // game goes on. Only a viewer who is still Playing gets a text by the game's state.
    if (UsOpt) {
        switch (UsOpt->State) {
            // Adds nothing outside the list of open games, since `InfoSuffix` is empty there.
            case GamePlayerState::Invited: return prefix + InfoSuffix();
            case GamePlayerState::Playing:
                switch (Game.State) {
                    case GameState::DistributingTerritories:
                        return prefix + "Picking territories." + GetHoldingUpText(Game, &*UsOpt);
                    case GameState::Playing: return PlayingText(prefix);
                    case GameState::WaitingForPlayers: return prefix + "Waiting for players to join." + InfoSuffix();
                    default: Unexpected("GetInfoLine game state");
                }
            case GamePlayerState::Eliminated: return prefix + "You have been eliminated.";
            case GamePlayerState::Won:
                // A turn count of -1 cannot be put into the sentence, so the win is told without
                // it.
                if (Game.NumberOfTurns == -1) {
                    return prefix + "Won";
                }
                return fmt::format("{}You won in {} turn{}.", prefix, Game.NumberOfTurns,
                                   Game.NumberOfTurns == 1 ? "" : "s");
            case GamePlayerState::Declined: return prefix + "You declined." + InfoSuffix();
            case GamePlayerState::RemovedByHost:
                return prefix + "You were removed from the game by the host." + InfoSuffix();
            case GamePlayerState::SurrenderAccepted: return prefix + "You surrendered.";
            case GamePlayerState::Booted: return prefix + "You were booted.";
            case GamePlayerState::EndedByVote: return prefix + "Voted to end the game.";
            default: Unexpected("GetInfoLine player state");
        }
    }
    // From here on the viewer has no entry in the game, so the texts name no time limit and do not
    // say "you".
    switch (Game.State) {
        case GameState::WaitingForPlayers:
            return prefix + (Mode == MyGamesGameVMMode::OpenGame ? "" : "Waiting for players to join.") +
                   GetHoldingUpText(Game, nullptr) + InfoSuffix();
        case GameState::Playing: return PlayingText(prefix);
        case GameState::Finished: return prefix + "Finished";
        case GameState::DistributingTerritories:
            return prefix + "Picking territories." + GetHoldingUpText(Game, nullptr);
        default: Unexpected("GetInfoLine game state");
    }
}

std::string MyGamesGameVM::InfoSuffix() const {
    if (Mode != MyGamesGameVMMode::OpenGame) {
        return "";
    }
    // The suffix describes terms for joining, so an open game must still be gathering players.
    Assert::Fatal(Game.State == GameState::WaitingForPlayers, "OpenGame not WaitingForPlayers");
    std::string suffix;
    if (Game.AutoBoot == TimeSpan::MaxValue) {
        suffix += "  No auto-boot";
    } else if (Game.AutoBoot > Game.DirectBoot) {
        // A time no longer than `DirectBoot` is left out of the line, and `TimeSpan::MaxValue` has
        // been taken above as no auto-boot at all.
        suffix += "  " + SharedUtility::BootTimeShortFriendlyString(Game.AutoBoot, true, false) + " auto-boot";
    }
    if (Game.AtStartDivideIntoTeamsOfIfOpenGame > 0) {
        suffix += fmt::format("  Random teams of {}", Game.AtStartDivideIntoTeamsOfIfOpenGame);
    }
    return suffix;
}

std::string MyGamesGameVM::GetHoldingUpText(const GameInfo& game, const GameInfoPlayer* us) const {
    if (Mode == MyGamesGameVMMode::SPESavedGame) {
        return "";
    }
    // With open seats the game waits on more than its listed players, so no single one is named.
    if (game.OpenSeats.empty()) {
        std::vector<const GameInfoPlayer*> holding;
        for (const GameInfoPlayer& player : game.Players) {
            // Before the start it is an unanswered invitation that holds the game up; later it is
            // missing orders.
            const bool holds =
                game.State == GameState::WaitingForPlayers ? player.State == GamePlayerState::Invited : Awaited(player);
            if (holds) {
                holding.push_back(&player);
            }
        }
        // One name is given only when exactly one player holds the game up. With none or several,
        // a viewer in the game gets just the waiting time and an onlooker gets nothing.
        if (holding.size() == 1) {
            return us ? fmt::format("   Waiting on {} for {}.", holding.front()->Name, Waiting(game.WaitingFor))
                      : fmt::format("   Waiting on {}.", holding.front()->Name);
        }
    }
    return us ? fmt::format("   Waiting for {}.", Waiting(game.WaitingFor)) : "";
}

}  // namespace quorvel
