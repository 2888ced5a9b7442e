#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/tournaments/tournament.hpp"

namespace quorvel {

struct MapDetails;
class FullSettingsContents;
struct MapDetails;
class Mod;
class SocketSubscription;
struct MapDetails;

/// One tournament: its name, creator, template and coin terms, a sentence on where it stands, and what the
/// signed-in player may do with it, with the ways to its players, chat, settings and bracket.
class TournamentScene final : public Screen {
public:
    TournamentScene(StackRef stack, Tournament tourn);
    ~TournamentScene() override;

    engine::LabelRef HeaderLabel, CreatorLabel, TemplateNameLabel, CoinInfoLabel, InfoLabel;
    engine::IconRef Icon;
    engine::ObjectRef SettingsIconsContainer;
    engine::ButtonRef JoinBtn, DeclineBtn, BracketBtn, PlayersBtn, ChatBtn, SettingsBtn, ForwardInvitesBtn, RefreshBtn,
        DeleteTournamentBtn, StartTournamentBtn;

    /// Shown once the details have arrived; `cont` gets the screen then, in place of pushing it.
    static void Init(StackRef stack, int tournamentID, std::function<void(TournamentScene&)> cont = {});
    void Refresh();
    void PostRefresh();
    void FinishJoin(TeamIDType teamID);
    /// Follows the server's word of changes to the tournament while the page is open.
    void Follow();

    /// Brings every open page and bracket of the tournament up to date without a wait dialog, as when the server
    /// says that it changed; whether any was open.
    static bool RefreshOpen(int tournamentID);

    const Tournament& Tourn() const { return _tourn; }
    bool IsHost() const;

    static constexpr const char* kRefreshTimer = "TournamentSceneRefresh";
    static constexpr int kRefreshLockoutMs = 1000;

private:
    void Build() override;
    void Wire();
    void JoinButtonClicked();
    void DeclineButtonClicked();
    void DeleteTournamentClicked();
    void RefreshButtonClicked();
    void RefreshQuietly();
    void PlayersButtonClicked();
    void SettingsButtonClicked();
    void BracketClicked();
    void ForwardInvitesClicked();
    void InitInfoLabels(const Tournament& t);

    /// One record for the page and the invitation screens opened from it, which add the players they invite.
    std::shared_ptr<Tournament> _shared;
    Tournament& _tourn;
    std::unique_ptr<SocketSubscription> _following;
    bool _deleting = false;
};

/// A tournament player's name, clan and level in a row of the screen, with the button that opens their card over it.
void AddTournamentProfile(Screen& screen, const TournamentPlayer& player, engine::Object& row);

/// The players who joined, ranked once the tournament has finished, and the ways to those invited, declined and
/// removed.
class TournamentPlayersScene final : public Screen {
public:
    TournamentPlayersScene(StackRef stack, Tournament tourn);

    engine::ObjectRef PlayersContainer;
    engine::ButtonRef ShowInvitedBtn, ShowDeclinedBtn, ShowRemovedBtn;

    /// Ranked first, by rank; then by team and by name.
    static void SortPlayers(std::vector<TournamentPlayer>& players);

private:
    void Build() override;
    Tournament _tourn;
};

/// The players of one state other than joined.
class TournamentInvitedOrDeclinedScene final : public Screen {
public:
    TournamentInvitedOrDeclinedScene(StackRef stack, Tournament tourn, TournamentPlayerState state);

    static std::string HeaderText(TournamentPlayerState state);

private:
    void Build() override;
    Tournament _tourn;
    TournamentPlayerState _state;
    std::vector<TournamentPlayer> _players;
};

/// The teams that have a seat left, to join one of.
class SelectTournamentTeamScene final : public Screen {
public:
    SelectTournamentTeamScene(StackRef stack, Tournament tourn, std::function<void(TeamIDType)> finish);

    engine::ObjectRef TeamsContainer;

private:
    void Build() override;
    Tournament _tourn;
    std::function<void(TeamIDType)> _finish;
};

/// Inviting more players: the ways to friends, a clan's members and anyone found by name.
class TournamentForwardInvitesScene final : public Screen {
public:
    TournamentForwardInvitesScene(StackRef stack, std::shared_ptr<Tournament> tourn);

    engine::ButtonRef AddFriendsBtn, AddClanBtn, SearchBtn;

private:
    void Build() override;
    void AddFriendsClicked();
    void AddClansClicked();
    void SearchClicked();

    std::shared_ptr<Tournament> _tourn;
};

/// Every clan, to pick the one whose members to invite.
class TournamentInviteFromClanScene final : public Screen {
public:
    TournamentInviteFromClanScene(StackRef stack, std::shared_ptr<Tournament> tourn);

    engine::ObjectRef ClansContainer;

    /// Shown at once; the clans fill it when they arrive.
    static void Init(std::shared_ptr<Tournament> tourn, StackRef stack);

private:
    void Build() override;
    void Show(const std::vector<Clan>& clans);

    std::shared_ptr<Tournament> _tourn;
};

/// Friends, most played with first, or the members of a clan, to invite.
class TournamentInvitePlayersScene final : public Screen {
public:
    /// Someone who may be invited.
    struct PlayerData {
        PlayerIDType ID;
        PlayerInfo2 Player;
        bool CanJoinTournaments = true;
    };

    TournamentInvitePlayersScene(StackRef stack, std::shared_ptr<Tournament> tourn, std::optional<Clan> clan,
                                 std::vector<PlayerData> candidates);

    engine::LabelRef Header;
    engine::ButtonRef SortBtn;
    engine::ObjectRef PlayersContainer, PagingContainer;

    /// The clan's members, or the friends without a clan; shown once they have arrived.
    static void Init(std::shared_ptr<Tournament> tourn, std::optional<Clan> clan, StackRef stack);
    void RefreshPlayersList();
    void SortClicked();

private:
    static void FinishInit(StackRef stack, std::shared_ptr<Tournament> tourn, std::optional<Clan> clan,
                           std::vector<PlayerData> candidates);
    void Build() override;

    std::shared_ptr<Tournament> _tourn;
    std::optional<Clan> _clan;
    std::vector<PlayerData> _candidates;
};

/// Anyone found by name, to invite.
class TournamentInviteSearchScene final : public Screen {
public:
    TournamentInviteSearchScene(StackRef stack, std::shared_ptr<Tournament> tourn);

    engine::InputFieldRef PlayerNameInput;
    engine::ButtonRef SearchBtn;
    engine::ObjectRef PlayersOuterContainer, PlayersContainer;

    void SearchClicked();

private:
    void Build() override;

    std::shared_ptr<Tournament> _tourn;
};

/// The tournament's public chat: the newest messages, older ones on request, and a line to send.
class TournamentChatScene final : public Screen {
public:
    TournamentChatScene(StackRef stack, Tournament tourn);
    ~TournamentChatScene() override;

    engine::ObjectRef ChatContainer, SendRow;
    engine::ScrollViewRef MessageScroller;
    engine::ButtonRef ShowOlderChatBtn, SendChatBtn, RefreshBtn;
    engine::InputFieldRef SendChatMessage;
    engine::LabelRef NoMessagesLabel;

    static void Init(Tournament tourn, StackRef stack);
    void AddMessage(const GameMessage& message, bool addToTop);
    bool SendChatClicked();
    /// Enter sends, unless Shift is held.
    void EnterPressed();
    void RefreshClicked();
    void ShowOlderChatClicked();
    /// Brings the open chats of the tournament up to date without a wait, as when somebody writes in one.
    static bool RefreshOpen(int tournamentID);

    std::int64_t HighestSeen = 0;
    std::int64_t LowestSeen = INT64_MAX;

private:
    void Build() override;
    void EndRefresh();
    std::int64_t Known() const;
    void ScrollToBottom();
    void Refresh(bool quietly);

    Tournament _tourn;
    std::unique_ptr<SocketSubscription> _following;
};

/// Every rule of the tournament's games.
class TournamentSettingsScene final : public Screen {
public:
    TournamentSettingsScene(StackRef stack, Tournament tourn, std::shared_ptr<const MapDetails> map,
                            Dictionary<ModIDType, Mod> mods);
    ~TournamentSettingsScene() override;

    engine::ObjectRef Contents;

    /// The map first, then the mods; shown once both are in.
    static void Init(const Tournament& tourn, StackRef stack);
    /// The tournament's mods by id; at once, with none, when it has none.
    static void GetMods(const Tournament& tourn, std::function<void(Dictionary<ModIDType, Mod>)> cont, StackRef stack);

private:
    void Build() override;
    Tournament _tourn;
    std::shared_ptr<const MapDetails> _map;
    Dictionary<ModIDType, Mod> _mods;
    std::unique_ptr<FullSettingsContents> _content;
};

}  // namespace quorvel
