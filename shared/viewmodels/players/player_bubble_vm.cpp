/*
 * Builds the entries that stand for people, AIs and open seats while a game's players are
 * arranged. The factories go through Create, which fills the common fields, and some then add a
 * tooltip, sorting id or profile data that only their kind has. Once built, a bubble changes
 * through its slot: Init stores a redraw callback and SetSlot calls it after each assignment.
 * MakeInvite finally turns the bubble into an invite for a given team, using the invite string
 * fixed at creation and the current slot.
 */
#include "shared/viewmodels/players/player_bubble_vm.hpp"

#include <fmt/format.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

// Pure blue in the 0xRRGGBB order of the Color field.
constexpr int kOpenSeatColor = 0x0000FF;
constexpr int kSignedOutColor = 0x00FF00;
// An exclusive limit: a friend last seen exactly five minutes ago is shown as offline.
constexpr TimeSpan kOnlineWithin = TimeSpan::FromMinutes(5);
// Negative, so that it sorts below ids counted from zero upwards.
constexpr int kRootPlayerSortKey = -500;

// Flattens an optional game colour to the plain integer that a bubble stores, so that a player
// without a colour needs no special case in the factories.
int ColorOr(const std::optional<GameColor>& color, int fallback) {
    return color ? color->IntColor() : fallback;
}

std::string Speed(int seconds) {
    return SharedUtility::TurnForFriendlyString(TimeSpan::FromSeconds(seconds), true, true, false, false);
}

}  // namespace

// Gives every bubble a fresh ID, so two bubbles for the same player still differ by ID. The parent
// is kept as a raw pointer that the bubble does not own, and it must outlive any use through the
// bubble. Fields without a parameter here, such as the sorting id, the profile id and the turn
// speeds, keep their defaults until a factory sets them.
PlayerBubbleVM PlayerBubbleVM::Create(PlayerBubbleSource source, const ManagePlayersVM* parentVM, std::string mainLabel,
                                      std::optional<int> tag, bool isItalics, int color, std::string inviteString,
                                      bool allowProfile, std::optional<ClanPlayerInfo> clanOpt,
                                      DateTime onVacationUntil, int levelOpt, bool isOnline) {
    // MakeInvite passes this string on as the invitee's identity, so an empty one would yield an
    // invite that names nobody.
    Assert::Fatal(!inviteString.empty(), "inviteString is null");
    PlayerBubbleVM bubble;
    bubble.ParentVM = parentVM;
    bubble.ID = Guid::NewGuid();
    bubble.Source = source;
    bubble.MainLabel = std::move(mainLabel);
    bubble.Tag = tag;
    bubble.IsItalics = isItalics;
    bubble.Color = color;
    bubble.InviteString = std::move(inviteString);
    bubble.AllowProfile = allowProfile;
    bubble.ClanOpt = std::move(clanOpt);
    bubble.OnVacationUntil = onVacationUntil;
    bubble.LevelOpt = levelOpt;
    bubble.IsOnline = isOnline;
    return bubble;
}

PlayerBubbleVM PlayerBubbleVM::CreateAI(const ManagePlayersVM* parentVM) {
    PlayerBubbleVM bubble = Create(PlayerBubbleSource::AI, parentVM, "AI", std::nullopt, true, AIColor,
                                   PlayerInvite::AIPlayer, false, std::nullopt, DateTime::MinValue, 0, false);
    bubble.ToolTip = "Computer-controlled player";
    return bubble;
}

PlayerBubbleVM PlayerBubbleVM::CreateOpenSeat(const ManagePlayersVM* parentVM) {
    PlayerBubbleVM bubble =
        Create(PlayerBubbleSource::OpenSeat, parentVM, "Open Seat", std::nullopt, true, kOpenSeatColor,
               PlayerInvite::OpenSeat, false, std::nullopt, DateTime::MinValue, 0, false);
    bubble.ToolTip = "Open Seats are advertised at the top of the My Games page for anyone to join.";
    return bubble;
}

// The address serves both as the label and as the invite string, since there is no player id to
// use yet. The colour is drawn at random on each call, so the same address can come back in a
// different colour.
PlayerBubbleVM PlayerBubbleVM::CreateNewPlayer(const ManagePlayersVM* parentVM, const std::string& email) {
    PlayerBubbleVM bubble =
        Create(PlayerBubbleSource::NewPlayer, parentVM, email, std::nullopt, false,
               GameColor::PickRandomBaseColor().IntColor(), email, false, std::nullopt, DateTime::MinValue, 0, false);
    bubble.ToolTip = "New Quorvel player";
    return bubble;
}

PlayerBubbleVM PlayerBubbleVM::CreateFriend(const ManagePlayersVM* parentVM, const PlayerInfo& info) {
    // The order of the tests matters: LastSeen is dereferenced only once it is known to hold a
    // value, and the server clock is read only when available. If either is missing, the friend
    // counts as offline. Seen 4 minutes ago gives online, 6 minutes ago gives offline.
    const bool online =
        info.LastSeen && ServerTimeVM::Available() && ServerTimeVM::Now() - *info.LastSeen < kOnlineWithin;
    PlayerBubbleVM bubble =
        Create(PlayerBubbleSource::Friend, parentVM, info.Name, std::nullopt, false, ColorOr(info.Color, NoColor),
               fmt::format("{}", info.PlayerID), true, info.ClanOpt, info.OnVacationUntil, info.Level, online);
    bubble.ToolTip = fmt::format(
        "Number of games played with you: {}\nAverage turn speed in multi-day games: {}\n"
        "Average turn speed in real-time games: {}",
        info.TimesPlayedWithYou, Speed(info.AverageTurnSpeedInSecondsMD), Speed(info.AverageTurnSpeedInSecondsRT));
    // The raw seconds are kept beside the formatted tooltip so that sorting can compare numbers
    // instead of text.
    bubble.TurnSpeedRT = info.AverageTurnSpeedInSecondsRT;
    bubble.TurnSpeedMD = info.AverageTurnSpeedInSecondsMD;
    bubble.GamesPlayedTogether = info.TimesPlayedWithYou;
    // The root account is the oldest of all.
    bubble.PlayerIDForSorting =
        info.PlayerID == Constants::RootPlayerID ? kRootPlayerSortKey : info.PlayerID.GetValue();
    bubble.PlayerIDForProfile = info.PlayerID;
    bubble.ProfileToken = fmt::format("{}", info.ProfileToken);
    return bubble;
}

PlayerBubbleVM PlayerBubbleVM::CreateLocalSignedOut(const ManagePlayersVM* parentVM) {
    return Create(PlayerBubbleSource::LocalSignedOut, parentVM, "You", std::nullopt, false, kSignedOutColor,
                  PlayerInvite::LocalNonSignedInPlayer, false, std::nullopt, DateTime::MinValue, 0, false);
}

PlayerBubbleVM PlayerBubbleVM::CreateLocalSignedIn(const ManagePlayersVM* parentVM) {
    const Player& me = SignIn::CurrentPlayer();
    // A player who never chose a colour is shown in the colour of others without one.
    PlayerBubbleVM bubble = Create(PlayerBubbleSource::LocalSignedIn, parentVM, me.DisplayName(me.ID), std::nullopt,
                                   false, ColorOr(me.DefaultColor, NoColor), fmt::format("{}", me.ID), true,
                                   std::nullopt, me.OnVacationUntil, me.Level, false);
    bubble.PlayerIDForSorting = me.ID.GetValue();
    bubble.PlayerIDForProfile = me.ID;
    bubble.ProfileToken = fmt::format("{}", me.ProfileToken);
    return bubble;
}

PlayerBubbleVM PlayerBubbleVM::CreateLocal(const ManagePlayersVM* parentVM) {
    return SignIn::IsSignedIn() ? CreateLocalSignedIn(parentVM) : CreateLocalSignedOut(parentVM);
}

// The only factory besides CreatePerson that passes on a tag. PlayerIDForSorting is left at 0, so
// results cannot be told apart by that field.
PlayerBubbleVM PlayerBubbleVM::CreateSearchResult(const ManagePlayersVM* parentVM, const PlayerSearchResult& result) {
    PlayerBubbleVM bubble = Create(PlayerBubbleSource::SearchResult, parentVM, result.Name, result.Tag, false,
                                   ColorOr(result.Color, NoColor), fmt::format("{}", result.PlayerID), true,
                                   result.ClanOpt, result.OnVacationUntil, result.Level, false);
    bubble.PlayerIDForProfile = result.PlayerID;
    bubble.ProfileToken = fmt::format("{}", result.ProfileToken);
    return bubble;
}

// For callers that hold loose values instead of a player record. With no vacation date or profile
// token passed in, the bubble reports no vacation and its ProfileToken stays empty, although
// AllowProfile is set.
PlayerBubbleVM PlayerBubbleVM::CreatePerson(const ManagePlayersVM* parentVM, std::string name, PlayerIDType playerID,
                                            std::optional<int> tag, int color, std::optional<ClanPlayerInfo> clanOpt,
                                            int levelOpt) {
    PlayerBubbleVM bubble =
        Create(PlayerBubbleSource::Person, parentVM, std::move(name), tag, false, color, fmt::format("{}", playerID),
               true, std::move(clanOpt), DateTime::MinValue, levelOpt, false);
    bubble.PlayerIDForSorting = playerID.GetValue();
    bubble.PlayerIDForProfile = playerID;
    return bubble;
}

// Runs the callback at once so that a slot set before the screen attached is drawn too. An empty
// function is accepted and detaches the redraw.
void PlayerBubbleVM::Init(std::function<void()> refreshSlot) {
    _refreshSlot = std::move(refreshSlot);
    if (_refreshSlot) {
        _refreshSlot();
    }
}

// The slot is stored before the callback runs, so a redraw that reads it sees the new value. There
// is no comparison with the old slot, so setting the same one redraws again. Passing nullopt
// clears the slot, and the returned reference allows chaining.
PlayerBubbleVM& PlayerBubbleVM::SetSlot(std::optional<SlotType> slot) {
    Slot = slot;
    if (_refreshSlot) {
        _refreshSlot();
    }
    return *this;
}

// Copies the invite string, so the bubble stays usable and can make another invite for a different
// team.
PlayerInvite PlayerBubbleVM::MakeInvite(TeamIDType teamID) const {
    return PlayerInvite{.InviteString = InviteString, .Team = teamID, .Slot = Slot};
}

// The default of DateTime::MinValue is never later than now, so bubbles without a vacation date
// need no separate flag.
bool PlayerBubbleVM::IsOnVacation() const {
    return OnVacationUntil > TimeZk::Now();
}

}  // namespace quorvel
