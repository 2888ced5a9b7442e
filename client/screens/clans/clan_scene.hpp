#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/network/sockets.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class Paging;

/// One clan as anyone sees it: its page, its members with their titles and its record in clan wars, with what the
/// viewer may do there: answer an invitation, join an open clan, leave, recover the clan they made, and, for its
/// managers, the ways to the screens that manage it.
class ClanScene final : public Screen {
public:
    static constexpr int kMembersPerPage = 40;

    ClanScene(StackRef stack, ClanIDType clanID);

    ClanIDType ClanID;
    ClanForClient Data;

    engine::ImageRef ProfileImage, Icon;
    engine::ObjectRef PictureSection, IconSection, MembersContainer, MembersPagingContainer,
        PastWarPerformanceContainer, RecoverClanSection, JoinOpenSection, InvitedToClanSection, ManagerSection;
    engine::LabelRef ClanNameLabel, NumMembersLabel, TaglineLabel, LinkLabel, CreatedLabel, BioLabel, WarRatingLabel,
        NoAboutLabel;
    engine::ButtonRef ViewOnWebsiteBtn, ClanForumBtn, LeaveClanBtn, RecoverClanBtn, JoinOpenBtn, AcceptInviteBtn,
        DeclineInviteBtn, InvitePlayersBtn, PlayerTitlesBtn, RemovePlayersBtn, ChangeManagersBtn, EditClanBtn,
        OpenOrCloseClanBtn;

    /// Pushes the page at once when the record is given, and otherwise once it has loaded.
    static void Open(StackRef stack, ClanIDType clanID, std::optional<ClanForClient> dataOpt);

    void GetClan(Action contOpt);
    /// The same without a wait, for news that the socket brought.
    void GetClanQuietly();
    /// Fills every label, section and list from `Data`.
    void Refreshed();
    void ForgetClanIfRemoved();
    void PopulateMembers();

    void AcceptInvite();
    void DeclineInvite();
    void LeaveClanClicked();
    void RecoverClanClicked();
    void JoinOpenClicked();

    static void AcceptClanInvite(StackRef stack, ClanIDType clanID, std::string clanName, Action revoked,
                                 Action joined);
    static void DeclineClanInvite(StackRef stack, ClanIDType clanID, Action cont);
    /// Welcomes the player to the clan, and closes the chat window, whose clan tab was the old clan's.
    static void PostJoinClan(StackRef stack, const std::string& clanName);

    /// "Season 12: 3rd".
    static std::string PastWarLine(int warID, int rank);
    /// The rating of the clan's record, never below 0, with at most one decimal.
    static std::string WarRatingText(const std::optional<std::string>& ratingJson);

private:
    void Build() override;
    void FinishInit();
    void SceneActivated(SceneAnimation anim) override;
    bool IsMember() const;
    bool IsManager() const;
    /// What leaving, recovering and joining have in common once the server agreed.
    void AfterChange(Action thenOpt);
    void RecoverClan2();

    engine::Handle<Paging> _paging;
    std::vector<PlayerIDType> _sortedMembers;
    bool _pushed = false;
    std::unique_ptr<SocketSubscription> _following;
};

}  // namespace quorvel
