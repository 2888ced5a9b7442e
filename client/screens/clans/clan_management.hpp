#pragma once

#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel {

class Paging;

/// What the screens that manage a clan's members share: each loads the viewer's clan before it shows.
class ClanManagementScene : public Screen {
public:
    ClanForClient Data;

protected:
    using Screen::Screen;

    /// Loads the viewer's clan, then runs `loaded` with the screen built and not yet pushed.
    template <class T>
    static void Load(StackRef stack, std::function<void(T&)> loaded);
    /// The player of one of the clan's rows as the metadata describes them.
    PlayerInfo2 InfoOf(PlayerIDType player, bool cutName) const;
    std::string NameOf(PlayerIDType player) const;
    /// A row: its button first, then the player.
    engine::Node ActionRow(std::string name, engine::Node button, engine::ObjectRef& who);
    void AddPlayer(engine::Object& who, PlayerIDType player, const PlayerInfo2& info, bool includeClan);
};

/// Friends to invite, players found by a search, and the way to the pending invitations.
class ClanManagementInvitePlayersScene final : public ClanManagementScene {
public:
    static constexpr int kFriendsPerPage = 40;

    explicit ClanManagementInvitePlayersScene(StackRef stack);

    engine::ButtonRef PendingInvitesBtn, SearchBtn;
    engine::ObjectRef FriendsContainer, FriendsPager, SearchResults;
    engine::InputFieldRef SearchBox;

    static void Open(StackRef stack);
    void SearchClicked();
    /// The friends that are neither members nor invited, by name.
    static std::vector<PlayerInfo> Invitable(const std::vector<PlayerInfo>& friends, const ClanForClient& clan);

private:
    void Build() override;
    void ShowFriends(std::vector<PlayerInfo> friends);
    void CreateInviteRow(engine::Object& parent, PlayerIDType pid, const PlayerInfo2& playerInfo);

    engine::Handle<Paging> _friendsPager;
    std::vector<PlayerInfo> _friends;
};

/// The invitations not yet answered, each of which can be taken back.
class ClanManagementPendingInvitesScene final : public ClanManagementScene {
public:
    explicit ClanManagementPendingInvitesScene(StackRef stack);

    engine::ObjectRef MainContainer;

    static void Open(StackRef stack);

private:
    void Build() override;
    void CreateRow(PlayerIDType pid);
};

/// Every member, the longest inactive first, each with a button that removes them.
class ClanManagementRemovePlayersScene final : public ClanManagementScene {
public:
    explicit ClanManagementRemovePlayersScene(StackRef stack);

    engine::ObjectRef MainContainer;

    static void Open(StackRef stack);
    /// Why the only manager may not leave.
    static void LastManagerPopup(StackRef stack);
    /// ": Inactive for 4 days 2 hours" from three days on, and nothing before.
    static std::string InactiveSuffix(TimeSpan inactiveFor);

private:
    void Build() override;
    void CreateRow(PlayerIDType pid, TimeSpan inactiveFor);
};

/// The managers, each of whom can be taken off, and the other members, who can be made managers.
class ClanManagementManagersScene final : public ClanManagementScene {
public:
    static constexpr int kMembersPerPage = 40;

    explicit ClanManagementManagersScene(StackRef stack);

    engine::ObjectRef ManagersContainer, NonManagersContainer, NonManagersPagerContainer;

    static void Open(StackRef stack);
    void Refresh();

private:
    void Build() override;
    void CreateManager(PlayerIDType pid);
    void CreateNonManager(engine::Object& parent, PlayerIDType pid);

    engine::Handle<Paging> _nonManagersPager;
    std::vector<PlayerIDType> _nonManagers;
};

/// The public title of each member.
class ClanManagementSetTitlesScene final : public ClanManagementScene {
public:
    static constexpr int kLongestTitle = 20;

    explicit ClanManagementSetTitlesScene(StackRef stack);

    engine::ObjectRef MainContainer;

    static void Open(StackRef stack);

private:
    void Build() override;
    void CreateRow(PlayerIDType pid);
};

}  // namespace quorvel
