/*
 * Opens the clan pages, the clan forum's list and the image chooser in a test client and looks at
 * what the player sees, while the test itself plays the server. A screen or a click sends a
 * request, the test takes it from Server and answers or fails it, Settle lets the result reach the
 * screen, and then texts, sections, alerts and pending requests are compared. AClan builds the
 * clan that the fixtures share. The signed-in player's ClanID links the steps: screens read it to
 * choose their controls and change it when a membership begins or ends.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_lists.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/shell/vm_shared.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/clan_message_types.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;

// The number 7 also stands as a literal in the channel names Clan_7 and ClanForum_7 and in the
// pushed JSON, so a change of this ID has to be carried into those strings. Clan 8 serves as some
// other clan.
constexpr ClanIDType kClan{7};

// Player 1 is creator and sole manager whatever the count, so AClan(0) has a manager and an empty
// member list. Tests that need others overwrite ClanData.Managers and PlayerIDs on their own copy.
ClanForClient AClan(int members) {
    ClanForClient clan;
    clan.Clan = {.CreatedBy = Pid(1), .ID = kClan, .Name = "Wolves"};
    clan.ClanData.ClanID = kClan;
    clan.ClanData.Managers = {Pid(1)};
    // Counting from 1 keeps ID and name in step: AClan(2) lists players 1 and 2, named P1 and P2.
    // Metadata is filled for the same players as PlayerIDs, so a test can look a member up with
    // at() without a throw.
    for (int i = 1; i <= members; ++i) {
        clan.PlayerIDs.push_back(Pid(i));
        clan.PlayerMetadata.emplace(Pid(i), PlayerMetadataForClan{.Level = 10, .Name = fmt::format("P{}", i)});
    }
    return clan;
}

class ClanScreens : public testing::Test, public test::TestClient {
protected:
    // Opens the page by the clan's ID and supplies the given clan as the answer to its first read.
    // The clan is taken by value, so a test can go on changing its own copy and open the page
    // again. The returned reference is to the page on show and must not be used once that page is
    // closed.
    ClanScene& OpenPage(ClanForClient clan) {
        ClanScene::Open(Stack(), kClan, std::nullopt);
        Server.Take(Message::GetClanAsync).Answer(std::optional(std::move(clan)));
        Settle();
        return Shown<ClanScene>();
    }

    // Asks about the object within its hierarchy rather than about its own switch, so a control
    // inside a hidden section counts as hidden too.
    static bool Showing(const engine::Object& object) { return object.IsActiveInHierarchy(); }
};

TEST_F(ClanScreens, ThePageShowsEachViewerWhatTheyMayDo) {
    // Signed out: no member's, manager's, recoverer's or invitee's controls, but the join section of an open clan.
    ClanForClient clan = AClan(1);
    // The clan counts as open while this end lies ahead, which is what brings up the join section
    // even for a viewer who is not signed in.
    clan.Clan.OpenUntil = DateTime::Utc({2030, 1, 1});
    // The invite is for player 5 while nobody is signed in, so the invitee's section has to stay
    // hidden although the clan has an invite pending.
    clan.PendingInvites = {Pid(5)};
    ClanScene& page = OpenPage(clan);
    EXPECT_EQ(page.NumMembersLabel->PlainText(), "1 member");
    EXPECT_FALSE(Showing(page.ClanForumBtn->Owner()));
    EXPECT_FALSE(Showing(page.LeaveClanBtn->Owner()));
    EXPECT_FALSE(Showing(*page.ManagerSection));
    EXPECT_FALSE(Showing(*page.RecoverClanSection));
    EXPECT_FALSE(Showing(*page.InvitedToClanSection));
    EXPECT_TRUE(Showing(*page.JoinOpenSection));
    // Closed and settled before the next OpenPage, so that Shown finds the new page there and not
    // this one.
    page.Close();
    Settle();

    // Its creator may take it back unless she manages it: as a plain member, from another clan, or from none once it
    // goes on without her or lies dormant.
    struct Viewer {
        // Names the row in the trace of a failed expectation.
        const char* Who;
        PlayerIDType Me;
        // The viewer's own clan as the device holds it. It is kept apart from Members, since a
        // viewer in clan 8 or in none is absent from this clan's list.
        std::optional<ClanIDType> ClanID;
        std::vector<PlayerIDType> Members;
        std::vector<PlayerIDType> Managers;
        // Whether the recover section is expected. The manager's and the leave controls need no
        // field, as the loop works them out from the others.
        bool Recovers;
    };
    // The creator is player 1 throughout, as AClan sets it. The first and fifth rows differ only
    // in the manager list, player 2 against player 1, and that alone turns the recover section
    // off.
    const Viewer viewers[] = {
        {"the creator as a plain member", Pid(1), kClan, {Pid(1), Pid(2)}, {Pid(2)}, true},
        {"the creator in another clan", Pid(1), ClanIDType(8), {Pid(2)}, {Pid(2)}, true},
        {"the creator in no clan", Pid(1), std::nullopt, {Pid(2)}, {Pid(2)}, true},
        {"the creator of a dormant clan", Pid(1), std::nullopt, {}, {}, true},
        {"the creator as a manager", Pid(1), kClan, {Pid(1), Pid(2)}, {Pid(1)}, false},
        {"a plain member who did not create it", Pid(2), kClan, {Pid(2), Pid(3)}, {Pid(3)}, false},
    };
    for (const Viewer& viewer : viewers) {
        SCOPED_TRACE(viewer.Who);
        // SignInAs hands back the signed-in player, whose clan is then set for the row. Assigning
        // it in each round, nullopt included, keeps the clan of the row before from lingering.
        SignInAs(viewer.Me.GetValue(), "Ada").ClanID = viewer.ClanID;
        // A fresh clan drops the open date and the invite of the signed-out case. Three members
        // give metadata for players 1 to 3, the ones that the rows name.
        clan = AClan(3);
        clan.PlayerIDs = viewer.Members;
        clan.ClanData.Managers = viewer.Managers;
        // The dormant row is the one without members, so it alone marks the clan inactive.
        clan.Clan.Inactive = viewer.Members.empty();
        ClanScene& asViewer = OpenPage(clan);
        EXPECT_EQ(Showing(*asViewer.RecoverClanSection), viewer.Recovers);
        // Managing takes both membership and a place in the list. In the first row the viewer is
        // in clan 7 but the list holds just player 2, so this is false; in the fifth the list
        // holds player 1 and it is true.
        const bool manages = viewer.ClanID == kClan && std::ranges::count(viewer.Managers, viewer.Me) > 0;
        EXPECT_EQ(Showing(*asViewer.ManagerSection), manages);
        // Leaving depends on the viewer's clan alone: it is offered in the three rows with clan 7,
        // manager or not, while clan 8 and nullopt compare unequal to kClan.
        EXPECT_EQ(Showing(asViewer.LeaveClanBtn->Owner()), viewer.ClanID == kClan);
        asViewer.Close();
        Settle();
    }
}

// Whether a clan is still open is judged on the server's clock: a device whose clock runs days ahead still offers to
// join a clan that the server holds open, and no longer offers it once the server's date has passed.
TEST_F(ClanScreens, AnOpenClansEndIsJudgedOnTheServersClock) {
    // Read before the wall clock is moved, so that it stands for the server's time without the
    // three days added to the device.
    const DateTime server = TimeZk::UtcNow();
    Clock.SetWallClock(server + TimeSpan::FromDays(3));
    // From here the client knows a server time three days behind its own clock, which is what lets
    // the two clocks give different answers.
    ServerTimeVM::GotServerTime(server, Stopwatch());
    // An end one day after the server's time has been past for two days on the device's clock, yet
    // the join section is expected. An end one day before it is past on both. The first entry is
    // written as std::pair so that the element type can be deduced; the bare braces of the second
    // then convert to it.
    for (const auto& [openFor, offered] : {std::pair(TimeSpan::FromDays(1), true), {TimeSpan::FromDays(-1), false}}) {
        SCOPED_TRACE(openFor.TotalDays());
        ClanForClient clan = AClan(3);
        clan.Clan.OpenUntil = server + openFor;
        ClanScene& page = OpenPage(clan);
        EXPECT_EQ(Showing(*page.JoinOpenSection), offered);
        page.Close();
        Settle();
    }
}

// An open page follows its clan: the server's word that it changed brings its members and count up to date.
TEST_F(ClanScreens, AnOpenPageFollowsWhoJoinsWithoutARefresh) {
    VMShared::Init();
    ClanScene& page = OpenPage(AClan(1));
    // The channel is named by a prefix and the clan's ID, so the page of clan 7 asks for Clan_7.
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Clan_7"));
    // News of clan 8 comes first and must cause no read. The check looks for the GetClan type
    // among the pending requests, so an unrelated request would not disturb it.
    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ClanChanged","ClanID":8})"));
    Settle();
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::GetClan))) << "another clan";
    // The news carries just the command and the clan's ID. The new member arrives through the read
    // that it sets off, answered below with two members in place of one.
    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ClanChanged","ClanID":7})"));
    Settle();
    Server.Take(Message::GetClanAsync).Answer(std::optional(AClan(2)));
    Settle();
    EXPECT_EQ(page.NumMembersLabel->PlainText(), "2 members");
    EXPECT_TRUE(Ui.HasTextContaining("P2"));
    EXPECT_FALSE(WaitText()) << "no wait for news that came by itself";
}

// Text written by players has to come out as typed, tags included, whereas a link is trimmed and
// completed. One clan is changed step by step, so later pages inherit the edits made for earlier
// ones.
TEST_F(ClanScreens, TypedTextsStayLiteralAndLinksGetAScheme) {
    ClanForClient clan = AClan(0);
    clan.Clan.Name = "<b>Wolves</b>";
    // The closing tag comes first on purpose: if the label merely wrapped the text in a literal
    // section, this would end the section and let the italics through.
    clan.ClanData.Tagline = "</noparse><i>x</i>";
    clan.ClanData.Bio = "[url]y[/url]";
    clan.ClanData.Link = " example.org ";
    // Season 12 goes in before season 2, yet the page lists 2 first: seasons run by number, not by
    // insertion and not as text, where 12 would precede 2. The value is the final rank, worded as
    // an ordinal, so 3 reads 3rd.
    clan.ClanWarFinalRanks.emplace(12, 3);
    clan.ClanWarFinalRanks.emplace(2, 1);
    // A rating below zero is shown as 0, here for -4.
    clan.Clan.WarRating = R"({"r":-4})";
    ClanScene& page = OpenPage(clan);
    EXPECT_EQ(page.ClanNameLabel->PlainText(), "<b>Wolves</b>");
    EXPECT_EQ(page.TaglineLabel->PlainText(), "Tagline: </noparse><i>x</i>");
    EXPECT_EQ(page.BioLabel->PlainText(), "Bio: [url]y[/url]");
    EXPECT_EQ(page.LinkLabel->PlainText(), "Link: http://example.org");
    EXPECT_EQ(page.NumMembersLabel->PlainText(), "0 members");
    EXPECT_EQ(page.WarRatingLabel->PlainText(), "Clan War Rating: 0");
    std::vector<std::string> wars;
    // Lines are gathered in the order in which the container yields them, since ElementsAre below
    // compares the order as well as the texts.
    for (const engine::Label* line : page.PastWarPerformanceContainer->GetAllInChildren<engine::Label>()) {
        wars.push_back(line->PlainText());
    }
    EXPECT_THAT(wars, ElementsAre("Season 2: 1st", "Season 12: 3rd"));
    page.Close();
    Settle();

    clan.ClanData.Link = "https://example.org/a";
    ClanScene& secure = OpenPage(clan);
    EXPECT_EQ(secure.LinkLabel->PlainText(), "Link: https://example.org/a");
    secure.Close();
    Settle();
    // Without a link its row goes, but tagline and bio are still set, so the line for a clan that
    // wrote nothing stays hidden.
    clan.ClanData.Link.clear();
    ClanScene& noLink = OpenPage(clan);
    EXPECT_FALSE(Showing(noLink.LinkLabel->Owner()));
    EXPECT_FALSE(Showing(noLink.NoAboutLabel->Owner()));
    noLink.Close();
    Settle();

    // A clan that wrote nothing about itself shows one line that says so, and no empty rows.
    clan.ClanData.Tagline = " ";
    // The link was cleared for the page before, so with a tagline of one blank and no bio nothing
    // is left to show. A blank tagline counts as empty: its row is hidden too.
    clan.ClanData.Bio.clear();
    ClanScene& silent = OpenPage(clan);
    EXPECT_FALSE(Showing(silent.TaglineLabel->Owner()));
    EXPECT_FALSE(Showing(silent.BioLabel->Owner()));
    EXPECT_TRUE(Showing(silent.NoAboutLabel->Owner()));
    silent.Close();
    Settle();
    // A single text is enough to replace the line again, with the tagline still blank.
    clan.ClanData.Bio = "Hunters";
    ClanScene& bioOnly = OpenPage(clan);
    EXPECT_FALSE(Showing(bioOnly.TaglineLabel->Owner()));
    EXPECT_TRUE(Showing(bioOnly.BioLabel->Owner()));
    EXPECT_FALSE(Showing(bioOnly.NoAboutLabel->Owner()));
}

TEST_F(ClanScreens, ATitleColumnShowsOnlyOnPagesWithATitle) {
    // One member more than a page holds: the counts below imply 40 to a page, which leaves player
    // 41 alone on the second.
    ClanForClient clan = AClan(41);
    clan.PlayerMetadata.at(Pid(41)).Level = 1;  // sorted last, alone on the second page
    clan.ClanData.PlayerTitles.emplace(Pid(41), "Scout");
    clan.ClanData.PlayerTitles.emplace(Pid(2), "   ");
    ClanScene& page = OpenPage(clan);
    // Counts anew at each call, because turning the page changes what the same container holds.
    const auto labels = [&page] { return page.MembersContainer->GetAllInChildren<engine::Label>().size(); };
    // A blank title is none: the first page has no column, just each member's level and name.
    ASSERT_EQ(page.MembersContainer->ChildCount(), ClanScene::kMembersPerPage);
    // Two labels a member, level and name, make 80 on the first page. The lone member of the
    // second page has three, the title being the third.
    EXPECT_EQ(labels(), 2U * ClanScene::kMembersPerPage);
    Click("2");
    ASSERT_EQ(page.MembersContainer->ChildCount(), 1);
    EXPECT_EQ(labels(), 3U);
    EXPECT_TRUE(Ui.HasTextContaining("Scout"));
}

// Two refusals of the same request are treated differently: the last manager stays in the clan and
// is told why, while a player whom the server no longer counts as a member loses the clan on the
// device.
TEST_F(ClanScreens, LeavingAsTheOnlyManagerExplainsWhyAndGoneMembershipStillClears) {
    SignInAs(1, "Ada").ClanID = kClan;
    OpenPage(AClan(2));
    Click("Leave clan");
    Click("Yes");
    Server.Take(Message::RemoveFromClanAsync).Fail(ErrorTypes::CannotRemoveLastClanManager);
    Settle();
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("You're the only clan manager")));
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, kClan);
    // The alert is dismissed first, since the page beneath it is used again for the second
    // attempt.
    Click("Okay");

    Click("Leave clan");
    Click("Yes");
    // The server says that the membership is already gone, which is what leaving was meant to
    // bring about, so the device clears the player's clan although the request failed.
    Server.Take(Message::RemoveFromClanAsync).Fail(ErrorTypes::NotInClan);
    Settle();
    EXPECT_FALSE(SignIn::CurrentPlayer().ClanID);
    Server.Take(Message::GetClanAsync).Answer(std::optional(AClan(1)));  // the page reloads
    Settle();
}

/// The clan screens at the desktop's size or the phone's.
class TheClanScreens : public testing::TestWithParam<engine::ScreenInfo>, public test::TestClient {
protected:
    // The size is handed to the client as it is built, whereas ClanScreensAtEachSize resizes a
    // client that already exists.
    TheClanScreens() : TestClient(GetParam()) {}
};

// The last member is told, before leaving, that the clan will stand empty; a member among others is only asked.
TEST_P(TheClanScreens, WarnsItsLastMemberThatLeavingLeavesItEmpty) {
    for (const int members : {1, 2}) {
        SCOPED_TRACE(members);
        SignInAs(1, "Ada").ClanID = kClan;
        // OpenPage belongs to ClanScreens, which is not a base here, so the page is opened and its
        // read answered by hand.
        ClanScene::Open(Stack(), kClan, std::nullopt);
        Server.Take(Message::GetClanAsync).Answer(std::optional(AClan(members)));
        Settle();
        Click("Leave clan");
        // Stops the test when there is no alert, since the next line dereferences the optional.
        ASSERT_TRUE(AlertText());
        // One comparison covers both rounds: with one member the alert must begin with the
        // warning, and with two it must not.
        EXPECT_EQ(AlertText()->starts_with("You are the last member of this clan: once you leave, it stands empty"),
                  members == 1)
            << *AlertText();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        Click("Cancel");
        EXPECT_TRUE(Server.Pending().empty()) << "nothing is sent before the player agrees";
        EXPECT_EQ(SignIn::CurrentPlayer().ClanID, kClan);
        Stack().Pop();
        Settle();
    }
}

// The creator recovers the clan from its page: from another clan only once she agrees to leave it, from within it
// at once, and either way the page reloads showing her as its manager.
TEST_P(TheClanScreens, ItsCreatorRecoversTheClanFromItsPage) {
    // Clan 8 takes the path with a question and clan 7 the path without one.
    for (const std::optional<ClanIDType> from : {std::optional(ClanIDType(8)), std::optional(kClan)}) {
        SCOPED_TRACE(from ? from->GetValue() : 0);
        SignInAs(1, "Ada").ClanID = from;
        ClanForClient clan = AClan(2);
        // AClan makes player 1 the manager, and a creator who manages is not offered recovery, so
        // player 2 takes that place.
        clan.ClanData.Managers = {Pid(2)};
        // A creator in clan 8 must be missing from this clan's members; one in clan 7 stays among
        // them as a plain member.
        if (from != kClan) {
            clan.PlayerIDs = {Pid(2)};
        }
        ClanScene::Open(Stack(), kClan, std::nullopt);
        Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
        Settle();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        Click("Recover clan");
        // Declined first and then accepted: a cancelled question must send nothing and leave the
        // button ready for another click.
        if (from != kClan) {
            EXPECT_EQ(AlertText(), "This will leave your current clan. Do you want to continue?");
            EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
            Click("Cancel");
            EXPECT_TRUE(Server.Pending().empty()) << "nothing is sent before the player agrees";
            Click("Recover clan");
            Click("Yes");
        }
        EXPECT_FALSE(AlertText());
        Server.Take(Message::RecoverClanAsync).Answer();
        Settle();
        EXPECT_EQ(SignIn::CurrentPlayer().ClanID, kClan);
        // The answer to the recovery carries no clan, so the page reads it again. The test first
        // changes its copy to the state after a recovery, with both players as members and
        // managers.
        clan.PlayerIDs = {Pid(1), Pid(2)};
        clan.ClanData.Managers = {Pid(1), Pid(2)};
        Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
        Settle();
        ClanScene& page = Shown<ClanScene>();
        EXPECT_TRUE(page.ManagerSection->IsActiveInHierarchy());
        EXPECT_FALSE(page.RecoverClanSection->IsActiveInHierarchy());
        Stack().Pop();
        Settle();
    }
}

// The list of clans shows every active clan in its order with its rank and points, read whole and opened by clicks at
// either size, and says so when there is none.
TEST_P(TheClanScreens, ListsShowOnlyActiveClansAndSayWhenNoneAreOpen) {
    // Clans run by ClanWarOrderBy upwards and then by points downwards: C and B share 0 and C has
    // 5 against 2, while A comes last with 1 despite its 9 points. The fourth is dropped because
    // it has no points, the fifth because it is inactive, whatever its 50.
    std::vector<Clan> clans{{.ClanWarOrderBy = 1, .ID = ClanIDType(1), .Name = "A", .TotalPointsInThousands = 9},
                            {.ClanWarOrderBy = 0, .ID = ClanIDType(2), .Name = "B", .TotalPointsInThousands = 2},
                            {.ClanWarOrderBy = 0, .ID = ClanIDType(3), .Name = "C", .TotalPointsInThousands = 5},
                            {.ID = ClanIDType(4), .Name = "No points"},
                            {.ID = ClanIDType(5), .Inactive = true, .Name = "Dormant", .TotalPointsInThousands = 50}};
    std::vector<std::string> names;
    // The order is tried on the static Listed before the page is opened, so that a failure in
    // sorting can be told from one in drawing.
    for (const Clan& clan : ClansScene::Listed(clans)) {
        names.push_back(clan.Name);
    }
    EXPECT_THAT(names, ElementsAre("C", "B", "A"));

    ClansScene::Open(Stack());
    Server.Take(Message::GetClansAsync).Answer(std::optional(clans));
    Settle();
    // Whole texts are compared, not parts of them. Points are kept in thousands, so 5 is written
    // as 5K points.
    for (const std::string_view text : {"#1", "C", "5K points", "#2", "B", "2K points", "#3", "A", "9K points"}) {
        EXPECT_THAT(Ui.Texts(), testing::Contains(text));
    }
    EXPECT_FALSE(Ui.HasTextContaining("Dormant"));
    EXPECT_FALSE(Ui.HasTextContaining("No points"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    const auto views = Shown<ClansScene>().ClansRepeater->GetAllInChildren<engine::Button>();
    // There is one button for each listed clan. Stopping here on a wrong count keeps back() below
    // from being called on an empty list.
    ASSERT_EQ(views.size(), 3u);
    std::optional<ClanIDType> opened;
    // Takes the place of what opens a clan's page, so that the click merely records the ID it was
    // given.
    Open::Clan.Fill([&](StackRef, ClanIDType clan) { opened = clan; });
    Click(*views.back());  // the third's, at the foot of the list
    EXPECT_EQ(opened, ClanIDType(1));
    Stack().Pop();
    Settle();

    ClansScene::Open(Stack());
    // The answer is not empty: it holds the clan without points and the inactive one. The message
    // has to depend on what remains after both are dropped.
    Server.Take(Message::GetClansAsync).Answer(std::optional(std::vector<Clan>{clans[3], clans[4]}));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("No active clans"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    OpenClansScene::Open(Stack());
    Server.Take(Message::GetOpenClansAsync).Answer(std::optional(std::vector<ClanInfo>()));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("no clans are accepting new members"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("Create a clan");
}

// Each clan screen that a manager reaches is titled in a player's words, on its page and on its tab, at either size.
TEST_P(TheClanScreens, TitleEveryScreenInAPlayersWords) {
    SignInAs(1, "Ada").ClanID = kClan;
    // Standing answers by message, given out when the loop calls AnswerAll. The screens ask for
    // different things, and this way the loop need not know which requests a given screen sends.
    Server.On(Message::GetClanAsync, [](auto&&...) { return std::optional(AClan(3)); });
    Server.On(Message::GetClansAsync, [](auto&&...) { return std::optional(std::vector<Clan>()); });
    Server.On(Message::GetOpenClansAsync, [](auto&&...) { return std::optional(std::vector<ClanInfo>()); });
    Server.On(Message::GetFriendsAsync, [](auto&&...) { return std::optional(GetFriendsReturn()); });
    Server.On(Message::GetProductsAsync, [](auto&&...) {
        GetProductsReturn products;
        products.Products.emplace(Product::ClanID, Product{.ID = Product::ClanID});
        return std::optional(products);
    });
    struct Case {
        std::function<void(StackRef)> open;
        std::string title;
        // Takes the title unless a row gives its own, as the clan's page does with Clan under the
        // tab Clan: Wolves. Members are initialised in the order of declaration, so title has to
        // stay declared before it.
        std::string heading = title;
    };
    // Openers that need no more than the stack are passed directly. Those that also take a clan
    // ID, or that push the screen themselves, are wrapped in a lambda of the same shape.
    const std::vector<Case> cases{
        {[](StackRef stack) { ClanScene::Open(stack, kClan, std::nullopt); }, "Clan: Wolves", "Clan"},
        {ClansScene::Open, "Clans"},
        {OpenClansScene::Open, "Open Clans"},
        {PurchaseClanScene::Open, "Create a Clan"},
        {[](StackRef stack) { PushScreen<CreateClanScene>(stack); }, "Name Your Clan"},
        {ClanManagementInvitePlayersScene::Open, "Invite Players"},
        {ClanManagementPendingInvitesScene::Open, "Pending Invites"},
        {ClanManagementRemovePlayersScene::Open, "Remove Players"},
        {ClanManagementManagersScene::Open, "Clan Managers"},
        {ClanManagementSetTitlesScene::Open, "Member Titles"},
        {ClanManagementDetailsScene::Open, "Edit Clan"},
        {[](StackRef stack) { ClanManagementOpen::Open(stack, kClan); }, "Open or Close the Clan"},
    };
    for (const Case& screen : cases) {
        SCOPED_TRACE(screen.title);
        screen.open(Stack());
        Settle();
        // Answered after the screen has settled once, so that its requests are there to be
        // answered; the second Settle lets the replies be drawn.
        Server.AnswerAll();
        Settle();
        EXPECT_EQ(SceneTitle(), screen.title);
        EXPECT_THAT(Ui.Texts(), testing::Contains(screen.heading)) << "the page's own heading";
        for (const std::string& text : Ui.Texts()) {
            EXPECT_THAT(text, testing::Not(testing::HasSubstr("Clan Management")));
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        Stack().Pop();
        Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, TheClanScreens, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // Wider than tall makes Desktop, otherwise Phone. Names must differ
                             // within a suite, which holds as long as the two sizes fall on
                             // different sides of this comparison.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(ClanScreens, AMemberWhomAManagerRemovedLosesTheMembersControlsWhereverTheServerSaysSo) {
    // Refused in the clan's forum: the device forgets the clan.
    SignInAs(3, "Cy").ClanID = kClan;
    // Player 3 is among the three members, so the page at first treats the viewer as one and shows
    // the forum button.
    ClanScene& page = OpenPage(AClan(3));
    ASSERT_TRUE(Showing(page.ClanForumBtn->Owner()));
    Click(page.ClanForumBtn);
    // What the player is told of the refusal is the error routing's to say; here it reaches the test.
    EXPECT_THROW(
        {
            Server.Take(Message::GetClanForumThreadsAsync).Fail(ErrorTypes::NotInClan);
            Settle();
        },
        ServerException);
    EXPECT_FALSE(SignIn::CurrentPlayer().ClanID);
    page.Close();
    Settle();

    // Or seen on the clan's own page, whose members no longer include the player.
    SignIn::CurrentPlayer().ClanID = kClan;
    // The two members are players 1 and 2. Player 3 is missing although the device has just been
    // given the clan back, and loading the page is enough to clear it again.
    ClanScene& again = OpenPage(AClan(2));
    EXPECT_FALSE(SignIn::CurrentPlayer().ClanID);
    EXPECT_FALSE(Showing(again.LeaveClanBtn->Owner()));
}

/// The same, laid out on a desktop or on a phone.
struct ClanScreensAtEachSize : ClanScreens, testing::WithParamInterface<engine::ScreenInfo> {
    // WithParamInterface adds just the parameter: ClanScreens already derives from testing::Test,
    // and TestWithParam would bring in a second one. The client is built by the time this body
    // runs, so it is resized.
    ClanScreensAtEachSize() { Ui.Resize(GetParam()); }
};

QUORVEL_AT_BOTH_SIZES(ClanScreensAtEachSize);

// The clan's forum follows its members' posts while its list is open, on a channel of the clan's own: a burst of
// them is one quiet read of the page shown, and news of the public forums reads nothing here.
TEST_P(ClanScreensAtEachSize, TheClanForumListReadsAgainAsItsMembersPost) {
    VMShared::Init();
    SignInAs(3, "Cy").ClanID = kClan;
    // The last argument selects the clan's forum: the read that follows is for clan threads, and
    // the public channel Forums is not asked for.
    ForumScene::Open(Stack(), std::nullopt, true);
    const auto thread = [](int id, const char* subject) {
        return DiscussionInfo{
            .CreatedBy = "P1", .DiscussionID = DiscussionIDType(id), .NumPosts = 1, .Subject = subject};
    };
    Server.Take(Message::GetClanForumThreadsAsync)
        .Answer(std::optional(DiscussionInfos{.Discussions = {thread(1, "Tactics")}, .TotalDiscussions = 1}));
    Settle();
    auto& forum = Shown<ForumScene>();
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("ClanForum_7"));
    EXPECT_FALSE(Sockets::WantsToBeSubscribedTo("Forums"));
    // Counts the thread reads still unanswered, so a second read for the same burst would show up
    // as 2.
    const auto asked = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetClanForumThreads); };

    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ForumPosted","ForumID":11})"));
    for (int i = 0; i < 3; ++i) {
        Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ClanForumPosted","ClanID":7})"));
    }
    Settle();
    // Time is moved on by the page's own interval before the count, since the read that news sets
    // off may wait that long.
    Ui.Advance(TimeSpan::FromMilliseconds(ForumScene::kRereadMilliseconds));
    ASSERT_EQ(asked(), 1) << "three posts, one read";
    EXPECT_FALSE(Ui.Has("Getting threads...")) << "no wait for what the player did not ask";
    // The reply puts thread 2 before thread 1. Rows are objects named after their thread's ID,
    // which is why the new one is found as Discussion_2.
    Server.Take(Message::GetClanForumThreadsAsync)
        .Answer(std::optional(
            DiscussionInfos{.Discussions = {thread(2, "Tonight's war"), thread(1, "Tactics")}, .TotalDiscussions = 2}));
    Settle();
    EXPECT_TRUE(forum.ThreadsContainer->Find("Discussion_2"));

    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ClanForumPosted","ClanID":7})"));
    Settle();
    Ui.Advance(TimeSpan::FromMilliseconds(ForumScene::kRereadMilliseconds));
    // No EXPECT_THROW stands around this failure, unlike the refusal in the removed member's test:
    // the error of a read that the player did not ask for must not be raised.
    Server.Take(Message::GetClanForumThreadsAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_TRUE(forum.ThreadsContainer->Find("Discussion_2")) << "a quiet read that failed leaves the list";
    forum.Close();
    Settle();
    EXPECT_FALSE(Sockets::WantsToBeSubscribedTo("ClanForum_7"));
}

TEST_F(ClanScreens, InvitesLeaveOutMembersAndSayWhatBecameOfThem) {
    ClanForClient clan = AClan(2);
    clan.PendingInvites = {Pid(3)};
    // Player 2 is a member and player 3 already invited, so two of the four friends remain. They
    // come back by name, Amy before zed, although zed was given first.
    const std::vector<PlayerInfo> friends{{.Name = "zed", .PlayerID = Pid(9)},
                                          {.Name = "P2", .PlayerID = Pid(2)},
                                          {.Name = "Invited", .PlayerID = Pid(3)},
                                          {.Name = "Amy", .PlayerID = Pid(8)}};
    std::vector<std::string> invitable;
    for (const PlayerInfo& player : ClanManagementInvitePlayersScene::Invitable(friends, clan)) {
        invitable.push_back(player.Name);
    }
    EXPECT_THAT(invitable, ElementsAre("Amy", "zed"));

    SignInAs(1, "Ada").ClanID = kClan;
    ClanManagementInvitePlayersScene::Open(Stack());
    // The screen draws on two reads: the clan, which tells whom to leave out, and the friends, who
    // supply the candidates.
    Server.Take(Message::GetClanAsync).Answer(std::optional(clan));
    Settle();
    GetFriendsReturn reply{
        .Players = {
            {.Name = "Amy", .PlayerID = Pid(8)},
            {.ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(3), .Name = "Owls"}, .Name = "Bo", .PlayerID = Pid(10)}}};
    Server.Take(Message::GetFriendsAsync).Answer(std::optional(reply));
    Settle();
    EXPECT_TRUE(Ui.Has("(in a clan)"));
    Click("Invite");
    EXPECT_TRUE(Ui.Has("inviting..."));
    // An invite that the server already holds counts as done: the row goes on to say invited!
    // instead of showing an error.
    Server.Take(Message::InviteToClanAsync).Fail(ErrorTypes::PlayerAlreadyInvited);
    Settle();
    EXPECT_TRUE(Ui.Has("invited!"));
}

TEST_F(ClanScreens, InactivityIsNamedFromThreeDays) {
    // 71 hours are one short of three days and give no suffix. Four days and two hours are worded
    // as days and the hours left over.
    EXPECT_EQ(ClanManagementRemovePlayersScene::InactiveSuffix(TimeSpan::FromHours(71)), "");
    EXPECT_EQ(ClanManagementRemovePlayersScene::InactiveSuffix(TimeSpan::FromDays(4) + TimeSpan::FromHours(2)),
              ": Inactive for 4 days 2 hours");
}

TEST_F(ClanScreens, TheImageChooserLooksAtTheSizeBeforeReading) {
    test::TempDir files;
    // Writes a file of the given size and returns its path. The stream is a temporary that closes
    // at the end of its statement, so the file is complete before the chooser looks at it. The
    // content is no image, which does not matter where size decides.
    const auto write = [&](const std::string& name, std::size_t size) {
        std::ofstream(files.Path() / name, std::ios::binary) << std::string(size, 'x');
        return files.Path() / name;
    };
    // Sizes of the images handed to the upload callback; a refused file must leave no entry.
    std::vector<std::size_t> uploaded;
    SignInAs(1, "Ada");
    ImageChooserScene& chooser = Show<ImageChooserScene>(
        "Pick Image", "Intro", 3'000'000, [&uploaded](Bytes image, Action) { uploaded.push_back(image.size()); },
        std::function<void(Action)>());
    EXPECT_FALSE(Showing(chooser.DeleteExistingBtn->Owner()));  // nothing to delete was offered

    // The files are written while the table is built, before the first click. The limit itself is
    // allowed: 3,000,000 bytes pass and one byte more is refused. An empty file and a missing one
    // get the same message, and nullopt stands for no alert.
    for (const auto& [path, popup] : std::vector<std::pair<std::filesystem::path, std::optional<std::string>>>{
             {write("limit.png", 3'000'000), std::nullopt},
             {write("over.png", 3'000'001), "That file is too big. Please try a file that's less than 3,000,000 bytes"},
             {write("empty.png", 0), "That file is invalid. Please try a different file."},
             {files.Path() / "missing.png", "That file is invalid. Please try a different file."}}) {
        FilePicker::SetPathForTests(path);
        Click(chooser.PickImageBtn);
        EXPECT_EQ(AlertText(), popup) << path;
        // An alert left open would be read again as the outcome of the next file.
        if (popup) {
            Click("Okay");
        }
    }
    // The path is set on FilePicker and not on the fixture, so it is taken back here rather than
    // left for later tests.
    FilePicker::SetPathForTests(std::nullopt);
    EXPECT_THAT(uploaded, ElementsAre(3'000'000U));
}

TEST_F(ClanScreens, AnImageReplyKeepsTheChooserOpenOnlyForWhatItExplainsAndClosesAfterASuccess) {
    SignInAs(1, "Ada");
    ImageChooserScene& chooser = Show<ImageChooserScene>(
        "Pick Image", "Intro", 3'000'000, [](Bytes, Action) {}, std::function<void(Action)>());
    // Answered is given the object that holds the chooser. Null in its place means that there is
    // no chooser, as the loop at the end uses it.
    engine::Object* shownIn = chooser.Owner().Parent();
    // Both actions write to one list, so their order can be compared as well as whether they ran.
    std::vector<std::string> ran;
    const Action done = [&ran] { ran.emplace_back("done"); };
    const Action after = [&ran] { ran.emplace_back("after"); };

    ImageChooserScene::Answered(Reply<>{}, shownIn, done, after);
    EXPECT_THAT(ran, ElementsAre("done", "after"));

    ran.clear();
    // An image that is too big is an error the chooser explains itself: it alerts, throws nothing
    // and runs neither action.
    ImageChooserScene::Answered(Reply<>{ServerException(ErrorTypes::ImageTooBig)}, shownIn, done, after);
    EXPECT_EQ(AlertText(), "Sorry, that image is too big.  Try uploading an image 3 MB or smaller");
    EXPECT_TRUE(ran.empty());
    Click("Okay");

    // A deletion has no chooser to explain its error, and an error the chooser does not know is thrown on.
    for (engine::Object* in : {static_cast<engine::Object*>(nullptr), shownIn}) {
        // Each case gets an error that has to be thrown. With null even ImageTooBig is, though it
        // was explained above; with a chooser present it takes PermissionDenied.
        const ErrorTypes type = in ? ErrorTypes::PermissionDenied : ErrorTypes::ImageTooBig;
        EXPECT_THROW(ImageChooserScene::Answered(Reply<>{ServerException(type)}, in, done, after), ServerException);
    }
    EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace quorvel
