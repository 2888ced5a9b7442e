#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/services/file_picker.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/clans/clan_details.hpp"
#include "client/screens/clans/clan_management.hpp"
#include "client/screens/clans/clan_scene.hpp"
#include "client/screens/clans/create_clan.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/graphics/bitmap.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/wire_player.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

constexpr const char* kPassword = "Correct-Horse-7731";

/// A PNG of that size, drawn for the test.
std::vector<std::uint8_t> Png(int width, int height) {
    return engine::Bitmap({width, height}, {40, 90, 160, 255}).EncodePng();
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Two players on devices of their own, one after the other, against the game server on this machine.
struct AClan : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AClan() { Screen = GetParam(); }

    test::TempDir Files;

    ~AClan() override { FilePicker::SetPathForTests(std::nullopt); }

    void SignInAs(const std::string& email) { SignInWithEmail(email, kPassword); }

    /// The clan of the player, as the server has it.
    std::optional<ClanIDType> ClanOf(PlayerIDType player) {
        return Server->Core().Db.Read(
            [&](server::Transaction& db) { return server::Accounts(db).Get(player).Player.ClanID; });
    }

    template <class Change>
    void Moderate(PlayerIDType player, Change change) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(player);
            change(account.Player);
            accounts.Save(account);
        });
    }

    ClanScene& Page() { return Game().Shown<ClanScene>(); }
};

TEST_P(AClan, IsFoundedJoinedManagedAndLeftByClicks) {
    // Bob only signs up; Ada will invite him.
    Start();
    SignUp("Bob Clans", "bob@clans.example", kPassword);
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;

    Start();
    SignUp("Ada Clans", "ada@clans.example", kPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;

    // From the account menu: the open clans, none yet, then buying a clan and naming it.
    Click("AccountBtn");
    Click("Join a clan");
    ASSERT_EQ(Game().SceneName(), "Open Clans");
    EXPECT_TRUE(Game().Ui.HasTextContaining("no clans are accepting new members"));
    Click("Create a clan");
    ASSERT_EQ(Game().SceneName(), "Purchase Clan");
    EXPECT_TRUE(Game().Ui.HasTextContaining("1,000 coins"));
    // The operator grants her the coins while she looks at the price.
    Server->Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(ada, 1000, server::CoinMovement::FreeGift); });
    Click("Buy a clan");
    // The coins are spent only once the player says so, asked against what the server holds now.
    ASSERT_THAT(Game().AlertText(),
                testing::Optional(testing::HasSubstr("Buy a clan for 1,000 coins?  You have 1,000 coins.")));
    Click("Buy");
    ASSERT_EQ(Game().SceneName(), "Create Clan");
    Dismiss("Now choose your clan's name");
    // A name that would pass for another clan's is refused before anything is asked, saying why.
    Game().Fill(Game().Shown<CreateClanScene>().NameBox, "Wol\u202Eves");
    Click("Create clan");
    Dismiss("may not hold invisible characters or characters that change the direction");
    Game().Fill(Game().Shown<CreateClanScene>().NameBox, "  <b>Wolves</b> [url]x[/url]  ");
    Click("Create clan");
    Confirm("can never be changed");
    ASSERT_EQ(Game().SceneName(), "Clan: <b>Wolves</b> [url]x[/url]");
    const ClanIDType clan = Page().ClanID;
    EXPECT_EQ(ClanOf(ada), clan);
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, clan);
    EXPECT_TRUE(Game().Ui.HasTextContaining("<b>Wolves</b> [url]x[/url]"));  // as typed, never as markup

    // Its page texts, with markup typed into them.
    Click("Edit clan");
    auto& details = Game().Shown<ClanManagementDetailsScene>();
    Game().Fill(details.TaglineBox, "</noparse><b>bold</b>");
    Game().Fill(details.LinkBox, "wolves.example.org");
    Click("Save");
    ASSERT_EQ(Game().SceneName(), "Clan: <b>Wolves</b> [url]x[/url]");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Tagline: </noparse><b>bold</b>"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Link: http://wolves.example.org"));

    // The picture: a hostile one is refused with a message, a sound one is kept and shown.
    Click("Edit clan");
    Click("Clan picture");
    std::vector<std::uint8_t> huge = Png(1, 1);
    // The header claims 100,000 by 100,000 pixels, which a decoder would have to hold whole.
    for (const std::size_t at : {std::size_t{16}, std::size_t{20}}) {
        huge[at] = 0x00;
        huge[at + 1] = 0x01;
        huge[at + 2] = 0x86;
        huge[at + 3] = 0xA0;
    }
    // Its chunk's check is summed again over the type and the data, so that the claim is read as made.
    std::uint32_t check = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        check ^= huge[i];
        for (int bit = 0; bit < 8; ++bit) {
            check = (check >> 1) ^ (0xEDB88320u & (0u - (check & 1u)));
        }
    }
    check ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        huge[29 + i] = static_cast<std::uint8_t>(check >> (24 - 8 * i));
    }
    WriteFile(Files.Path() / "huge.png", huge);
    FilePicker::SetPathForTests(Files.Path() / "huge.png");
    Click("Pick image");
    Dismiss("Sorry, that image is too big.");
    WriteFile(Files.Path() / "empty.png", {});
    FilePicker::SetPathForTests(Files.Path() / "empty.png");
    Click("Pick image");
    Dismiss("That file is invalid.");
    WriteFile(Files.Path() / "wolf.png", Png(900, 600));
    FilePicker::SetPathForTests(Files.Path() / "wolf.png");
    Click("Pick image");
    ASSERT_EQ(Game().SceneName(), "Clan: <b>Wolves</b> [url]x[/url]");
    EXPECT_EQ(Page().Data.ClanData.ImageIncre, 1);
    EXPECT_TRUE(Page().PictureSection->IsActiveInHierarchy());
    // It was scaled down to the size that the page shows before it went.
    const std::filesystem::path stored = ServerData.Path() / "files" / ClanData::ImageUrlFromIncre("s3/", clan, 1);
    std::ifstream in(stored, std::ios::binary);
    const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<engine::Bitmap> picture = engine::Bitmap::Decode(kept);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Size(), (engine::Vector2Int{300, 200}));

    // Inviting Bob, found by his name.
    Click("Invite players");
    Game().Fill(Game().Shown<ClanManagementInvitePlayersScene>().SearchBox, "Bob Clans");
    Click("Search");
    Click(ButtonBeside(*Game().Shown<ClanManagementInvitePlayersScene>().SearchResults, "Bob Clans"));
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("invited!"); }, TimeSpan::FromSeconds(20));
    BackToMenu();
    Moderate(ada, [](Player& player) { player.PointsInLast30Days = 4200; });  // so that the list of clans shows it

    // Bob finds the clan among all clans and accepts.
    Start();
    SignInAs("bob@clans.example");
    Click("Community");
    Click("Clans");
    ASSERT_EQ(Game().SceneName(), "Clans");
    // Each clan shows its rank among all and the points that made it, in thousands begun.
    EXPECT_THAT(Game().Ui.Texts(), testing::Contains("#1"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("5K points"));
    Click("View");
    EXPECT_TRUE(Page().InvitedToClanSection->IsActiveInHierarchy());
    Click("Accept invite");
    Dismiss("Welcome to the \"<b>Wolves</b> [url]x[/url]\" clan!");
    EXPECT_EQ(ClanOf(bob), clan);
    EXPECT_FALSE(Page().InvitedToClanSection->IsActiveInHierarchy());
    EXPECT_TRUE(Page().LeaveClanBtn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(Page().ManagerSection->IsActiveInHierarchy());

    // He opens the clan's forum, empty yet, and Ada's first thread there comes into his list without a click.
    Click(Page().ClanForumBtn);
    ASSERT_NE(Game().Showing<ForumScene>(), nullptr);
    EXPECT_FALSE(Game().Ui.HasTextContaining("Who is in for the war?"));
    test::WirePlayer adas = test::SignInOnTheWire(Server->Port(), "ada@clans.example", kPassword);
    adas.Posts
        ->Ask(Message::CreateClanForumThreadAsync, adas.Login, std::string("Who is in for the war?"),
              std::string("Saturday at eight"))
        .Require();
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Who is in for the war?"); },
                        TimeSpan::FromSeconds(20));
    Game().Settle();
    Look("clan-forum-followed");
    BackToMenu();

    // Ada, the only manager, may not leave Bob alone in the clan; she promotes him, removes him, and then leaves.
    Start();
    SignInAs("ada@clans.example");
    Click("AccountBtn");
    Click("My clan");
    Click("Leave clan");
    Confirm("Are you sure you want to leave this clan?");
    Dismiss("You're the only clan manager");
    EXPECT_EQ(ClanOf(ada), clan);

    Click("Managers");
    Click(ButtonBeside(*Game().Shown<ClanManagementManagersScene>().NonManagersContainer, "Bob Clans"));
    Confirm("give full manager rights to Bob Clans");
    EXPECT_TRUE(
        Game().Shown<ClanManagementManagersScene>().NonManagersContainer->GetAllInChildren<engine::Button>().empty());
    Game().Press(engine::KeyCode::Escape);
    Await();
    EXPECT_THAT(Page().Data.ClanData.Managers, testing::UnorderedElementsAre(ada, bob));

    // Bob may run it without her, but it stays hers: she leaves it to him and takes it back from its page.
    Click("Leave clan");
    Confirm("Are you sure you want to leave this clan?");
    EXPECT_FALSE(ClanOf(ada));
    EXPECT_FALSE(Page().ManagerSection->IsActiveInHierarchy());
    ASSERT_TRUE(Page().RecoverClanSection->IsActiveInHierarchy());
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "clan-recover");
    Click("Recover clan");
    EXPECT_EQ(ClanOf(ada), clan);
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, clan);
    EXPECT_TRUE(Page().ManagerSection->IsActiveInHierarchy());
    EXPECT_FALSE(Page().RecoverClanSection->IsActiveInHierarchy());
    EXPECT_THAT(Page().Data.ClanData.Managers, testing::UnorderedElementsAre(ada, bob));

    Click("Remove players");
    Click(ButtonBeside(*Game().Shown<ClanManagementRemovePlayersScene>().MainContainer, "Bob Clans"));
    Confirm("remove Bob Clans from your clan?");
    EXPECT_FALSE(ClanOf(bob));
    Game().Press(engine::KeyCode::Escape);
    Await();
    EXPECT_EQ(Page().Data.PlayerIDs, (std::vector<PlayerIDType>{ada}));

    // Alone in it, she is told what leaving does to the clan.
    Click("Leave clan");
    Confirm("You are the last member of this clan: once you leave, it stands empty until its creator takes it back.");
    EXPECT_FALSE(ClanOf(ada));
    EXPECT_FALSE(SignIn::CurrentPlayer().ClanID);
    // Its creator may take it back from its page.
    EXPECT_TRUE(Page().RecoverClanSection->IsActiveInHierarchy());
    EXPECT_TRUE(Page().Data.Clan.Inactive);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AClan, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
