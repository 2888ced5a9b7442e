/*
 * Shows clans in pages on two screens, one ranked and one of clans that take new members. A static
 * Open asks the server for the list, orders it and pushes the screen with its own copy, so paging
 * afterwards works on that vector and asks for nothing more. Build lays out the page first,
 * because the list container and the pager that it fills are created there. The pager then calls
 * back with a span for the current page, and the callback clears the old rows and builds new ones
 * through the shared ClanRow.
 */
#include "client/screens/clans/clan_lists.hpp"

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/community.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/protocol/requests/clan_requests.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kViewWidth = 57;
// A minimum for the column of member counts, so that short and long counts leave the names
// starting at the same place.
constexpr float kCountWidth = 90;
/// Wide enough for a rank of three digits, so that the names line up.
constexpr float kRankWidth = 40;

/// A row of a list of clans: the button that opens it, its icon and what follows.
Node ClanRow(StackRef stack, const Clan& clan, ObjectRef& iconSlot, Node first, Node second = Fragment()) {
    // The handler captures the stack and the clan's ID by value, so the button does not depend on
    // the Clan object that the row was built from.
    return ListRow(PrimaryButton("View", [stack, id = clan.ID] { Open::Clan(stack, id); }).Small().MinWidth(kViewWidth),
                   Row().As(iconSlot), std::move(first), std::move(second))
        .Named("Row");
}

std::string NameOf(const Clan& clan) {
    // The censor runs first, so it works on the name itself and not on what Literal makes of it.
    return RichTextUtility::Literal(Utility::Censor(clan.Name));
}

}  // namespace

// Every clan.

ClansScene::ClansScene(StackRef stack, std::vector<Clan> clans) : Screen(stack, "Clans"), _clans(std::move(clans)) {}

std::vector<Clan> ClansScene::Listed(std::vector<Clan> clans) {
    // Either test is enough to drop a clan: 0 thousand points drops an active clan, and Inactive
    // drops one with 500 thousand. Sorting comes after, and the ranks shown later are positions in
    // this filtered list.
    std::erase_if(clans, [](const Clan& clan) { return clan.TotalPointsInThousands < 1 || clan.Inactive; });
    Clan::Sort(clans);
    return clans;
}

void ClansScene::Open(StackRef stack) {
    Message::GetClansAsync(WaitDialogVM::During(stack, "Getting clans...", "GetClans",
                                                [stack](Reply<std::optional<std::vector<Clan>>> reply) {
                                                    PushScreen<ClansScene>(stack, Listed(reply.Require()));
                                                }));
}

void ClansScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()), Column(List().As(ClansRepeater), Embed(_paging)));
    if (_clans.empty()) {
        EmptyState("groups", "No active clans", "Clans show here once their members have earned points.")
            .AddTo(*ClansRepeater);
        // The pager is left without Init here, so the empty state stays the only thing in the
        // list.
        return;
    }
    _paging->Init<Clan>(Stack(), "Clans", _clans, kClansPerPage, Bind([this](std::span<const Clan> page) {
                            ClansRepeater->DestroyChildren();
                            for (const Clan& clan : page) {
                                ObjectRef icon;
                                // The list is in the order of the clans' standing, so each row shows its rank and what
                                // made it.
                                const auto rank = &clan - _clans.data() + 1;
                                // The subtraction for the rank holds only while the page is a view
                                // into _clans itself, not a copy. The clan at index 50 gives 50 +
                                // 1 and shows as "#51", whichever page it is on.
                                ClanRow(Stack(), clan, icon, Caption(fmt::format("#{}", rank)).MinWidth(kRankWidth),
                                        Column(Paragraph(NameOf(clan)).Named("Name"),
                                               Caption(fmt::format("{}K points", clan.TotalPointsInThousands)))
                                            .Gap(Theme::kTightGap)
                                            .Grow())
                                    .AddTo(*ClansRepeater);
                                // ClanRow is what fills the icon slot, so the icon can be added
                                // only once the row has been made.
                                MiniProfile::AddClanIcon(Stack(), clan.ID, clan.Name, clan.IconIncre, *icon, false);
                            }
                        }),
                        true, false);
}

// Open clans.

OpenClansScene::OpenClansScene(StackRef stack, std::vector<ClanInfo> clans)
    : Screen(stack, "Open Clans"), _clans(std::move(clans)) {}

void OpenClansScene::Open(StackRef stack) {
    Message::GetOpenClansAsync(WaitDialogVM::During(
        stack, "Getting clans...", "GetOpenClans", [stack](Reply<std::optional<std::vector<ClanInfo>>> reply) {
            std::vector<ClanInfo> clans = reply.Require();
            // The shuffle happens once, before the screen exists, so moving between pages keeps
            // one order and no clan is repeated or skipped because of it.
            PushScreen<OpenClansScene>(stack, RandomUtility::OrderByRandom(clans));
        }));
}

void OpenClansScene::Build() {
    // The action sits under the header, which on a phone leaves no room beside the title for it.
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Subheader(Row(Spacer(), PrimaryButton(CreateBtn, "Create a clan").WithIcon("add").Small())),
               Column(List().As(ClansContainer), Embed(_paging)));
    // Connected before the check for an empty list, so that founding a clan still works when there
    // is none to join.
    CreateBtn->Clicked.Add(*this, [this] { PurchaseClanScene::Open(Stack()); });
    if (_clans.empty()) {
        EmptyState("group_add", "No open clans",
                   "Sorry, no clans are accepting new members right now.  Check back later or make your own")
            .AddTo(*ClansContainer);
        return;
    }
    _paging->Init<ClanInfo>(
        Stack(), "Clans", _clans, kClansPerPage, Bind([this](std::span<const ClanInfo> page) {
            ClansContainer->DestroyChildren();
            for (const ClanInfo& info : page) {
                ObjectRef icon;
                ClanRow(
                    Stack(), info.Clan, icon,
                    Caption(fmt::format("{} / {}", info.NumPlayers, Constants::MaxPlayersInClan)).MinWidth(kCountWidth),
                    Paragraph(NameOf(info.Clan)).Grow())
                    .AddTo(*ClansContainer);
                MiniProfile::AddClanIcon(Stack(), info.Clan.ID, info.Clan.Name, info.Clan.IconIncre, *icon, true);
            }
        }),
        true, false);
}

}  // namespace quorvel
