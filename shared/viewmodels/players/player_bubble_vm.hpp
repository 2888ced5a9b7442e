#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel {

class ManagePlayersVM;

enum class PlayerBubbleSource { AI, OpenSeat, NewPlayer, Friend, LocalSignedOut, LocalSignedIn, SearchResult, Person };

/// One movable entry of the screen on which a game's players are arranged: a person, an AI, an open seat or the
/// player at the device, with what the friends list sorts by and the slot of a custom scenario.
class PlayerBubbleVM {
public:
    static constexpr int AIColor = 0x4EFFFF;
    /// For a player who never chose a colour.
    static constexpr int NoColor = 0x666666;

    const ManagePlayersVM* ParentVM = nullptr;
    Guid ID;
    PlayerBubbleSource Source = PlayerBubbleSource::AI;
    /// 0xRRGGBB
    int Color = 0;
    std::string MainLabel;
    std::optional<int> Tag;
    bool IsItalics = false;
    /// A player id, an address, or one of the stand-ins of `PlayerInvite`.
    std::string InviteString;
    int TurnSpeedRT = 0;
    int TurnSpeedMD = 0;
    int GamesPlayedTogether = 0;
    int PlayerIDForSorting = 0;
    PlayerIDType PlayerIDForProfile;
    std::string ProfileToken;
    std::optional<SlotType> Slot;
    std::optional<ClanPlayerInfo> ClanOpt;
    DateTime OnVacationUntil = DateTime::MinValue;
    std::optional<std::string> ToolTip;
    bool AllowProfile = false;
    int LevelOpt = 0;
    /// Friends only: seen within the last five minutes.
    bool IsOnline = false;

    static PlayerBubbleVM Create(PlayerBubbleSource source, const ManagePlayersVM* parentVM, std::string mainLabel,
                                 std::optional<int> tag, bool isItalics, int color, std::string inviteString,
                                 bool allowProfile, std::optional<ClanPlayerInfo> clanOpt, DateTime onVacationUntil,
                                 int levelOpt, bool isOnline);
    static PlayerBubbleVM CreateAI(const ManagePlayersVM* parentVM);
    static PlayerBubbleVM CreateOpenSeat(const ManagePlayersVM* parentVM);
    static PlayerBubbleVM CreateNewPlayer(const ManagePlayersVM* parentVM, const std::string& email);
    static PlayerBubbleVM CreateFriend(const ManagePlayersVM* parentVM, const PlayerInfo& info);
    static PlayerBubbleVM CreateLocalSignedOut(const ManagePlayersVM* parentVM);
    static PlayerBubbleVM CreateLocalSignedIn(const ManagePlayersVM* parentVM);
    static PlayerBubbleVM CreateLocal(const ManagePlayersVM* parentVM);
    static PlayerBubbleVM CreateSearchResult(const ManagePlayersVM* parentVM, const PlayerSearchResult& result);
    static PlayerBubbleVM CreatePerson(const ManagePlayersVM* parentVM, std::string name, PlayerIDType playerID,
                                       std::optional<int> tag, int color, std::optional<ClanPlayerInfo> clanOpt,
                                       int levelOpt);

    /// The screen's redraw of the slot label, which runs at once and whenever the slot changes.
    void Init(std::function<void()> refreshSlot);
    PlayerBubbleVM& SetSlot(std::optional<SlotType> slot);
    PlayerInvite MakeInvite(TeamIDType teamID) const;
    bool IsOnVacation() const;

private:
    std::function<void()> _refreshSlot;
};

}  // namespace quorvel
