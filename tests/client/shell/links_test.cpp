/*
 * Follows links into the client and checks what they open, then does the same for messages pushed
 * by the server. The fixture fills the openers with recorders that append to one string, so a test
 * can run the actions parsed from a URL and compare the text. Where data is needed first, the test
 * takes the pending request and answers or fails it by hand. Deep links and pushes come in through
 * OnDeepLink and Server.Push instead, and take effect as Advance or Settle lets the client run on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/create.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/shell/links/parse_url.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/shell/vm_shared.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;

struct Links : testing::Test, test::TestClient {
    Links() {
        SignInAs(7);
        Record("game", Open::MultiPlayerGame);
        Record("profile", Open::FullProfile);
        Record("timeslot", Open::ClanWarTimeslot);
        Record("season", Open::ClanWarSeason);
        Record("wars", Open::ClanWars);
        Record("discussion", Open::Discussion);
        Record("map", Open::MapPage);
        Record("create", Open::CreateGame);
        Record("tournament", Open::Tournament);
        Record("designer", Open::MyMaps);
        // This opener gets a recorder of its own because it receives a whole template, of which
        // the ID and the mode's name are enough here, as in "template 11 MultiPlayer;".
        Open::CreateGameFromTemplate.Fill([this](StackRef, CreateMode mode, const GameTemplate& from, bool, bool) {
            Opened += fmt::format("template {} {};", from.ID, EnumName(mode));
        });
    }

    // Fills an opener of any signature: the stack is dropped and the other arguments are joined by
    // spaces, so 55 and 40 under "discussion" give "discussion 55 40;". With no arguments the fold
    // yields the bare name pointer, which is why the semicolon has to be a std::string. The name
    // is kept as a pointer and must outlive the opener, as the literals passed here do.
    void Record(const char* name, const auto& opener) {
        opener.Fill([this, name](StackRef, const auto&... arguments) {
            Opened += (name + ... + (" " + SharedUtility::TextOf(arguments))) + std::string(";");
        });
    }

    // Clears the record first, so what it holds afterwards comes from this URL, then runs the
    // parsed actions in order. A link that needs the server adds its entry later, once the request
    // is answered.
    void Follow(const std::string& url) {
        Opened.clear();
        for (const Action& action : SendrakSceneController::ParseUrl(Stack(), url, false)) {
            action();
        }
    }

    std::string Opened;
};

TEST_F(Links, OpenWhatTheyName) {
    // An empty expectation means that the link opens nothing. Outer spaces and a single trailing #
    // are tolerated, but ## is not, nor is a number too big for 32 bits. A profile link drops two
    // digits at each end, so 1234567 opens 345 and 1234 has nothing left. A TimeSlot wins over the
    // war's ID, %31 is read as 1, and one link may open two things in turn, as the map with
    // CreateGame does.
    const std::pair<const char*, const char*> cases[] = {
        {" https://play.example/MultiPlayer?GameID=123# ", "game 123 ParseUrl False;"},
        {"/MultiPlayer?GameID=123##", ""},
        {"/MultiPlayer?GameID=99999999999", ""},
        {"/Profile?p=1234567", "profile 345;"},
        {"/Profile?p=1234", ""},
        {"/Clans/War?ID=7&TimeSlot=3", "timeslot 3;"},
        {"/Clans/War?ID=7", "season 7;"},
        {"/Clans/War?ID=", ""},
        {"/Clans/War?List", "wars;"},
        {"/Forum/55-some-title?Offset=40", "discussion 55 40;"},
        {"/Discussion/?ID=55&Offset=40", "discussion 55 40;"},
        {"/MultiPlayer/Tournament?ID=9", "tournament 9;"},
        {"/Map/12-Earth?CreateGame=%31", "map 12;create False;"},
        {"/MultiPlayer?CustomGame&foo&DesignMaps=", "designer;"},
        {"/SinglePlayer?TemplateID=11", "template 11 CustomSinglePlayerGame;"},
        {"/MultiPlayer?TemplateID=11", "template 11 MultiPlayer;"},
        {"?SavedGame=abc", ""},
    };
    for (const auto& [url, expected] : cases) {
        Follow(url);
        EXPECT_EQ(Opened, expected) << url;
    }
    // None of these links may ask the server for anything, template 11 included.
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());
}

TEST_F(Links, FetchFirstWhereTheyMustAndLeaveNoWaitBehind) {
    Follow("?AutoGameID=AbC");
    const auto call = Server.Take(Message::GetOpenAutoGameAsync);
    // The identifier must arrive with its capitals intact, so it is compared exactly.
    EXPECT_EQ(std::get<1>(call.Arguments), "AbC");
    call.Answer(GameIDType(5));
    EXPECT_EQ(Opened, "game 5 StartAutoGame False;");

    // %312 is an escaped 1 followed by a plain 2, so the map is 12. When the fetch fails, the
    // player sees an alert, the wait is gone and nothing has opened.
    Follow("/MultiPlayer?CreateWithMap=%312");
    Server.Take(Message::GetMapDetailsAsync).Fail(ErrorTypes::ServerMapKeyNotFound);
    EXPECT_EQ(AlertText(), "The requested map does not exist.");
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(Opened, "");
    Follow("/SinglePlayer?CreateWithMap=12");
    Server.Take(Message::GetMapDetailsAsync).Answer(CreateGridMap({.ID = MapIDType(12)}));
    EXPECT_EQ(Opened, "template -1 CustomSinglePlayerGame;");

    // Unlike template 11 in the table above, this one has to be requested from the server, so it
    // can turn out not to exist.
    Follow("/SinglePlayer?TemplateID=5000000");
    Server.Take(Message::GetTemplateAsync).Fail(ErrorTypes::GameTemplateKeyNotFound);
    EXPECT_THAT(AlertText().value(), HasSubstr("The requested template does not exist."));
    EXPECT_EQ(WaitText(), std::nullopt);
}

/// The default rules are moved onto the linked map whole: its drawing and distribution, not the default map's.
TEST_F(Links, CreateWithMapStartsFromTheDefaultRulesOnThatMap) {
    std::string opened;
    // Replaces the fixture's recorder for this opener, because more of the template has to be seen
    // than its ID; Opened is therefore left alone here.
    Open::CreateGameFromTemplate.Fill([&](StackRef, CreateMode mode, const GameTemplate& from, bool customized,
                                          bool editTemplate) {
        opened = fmt::format("{} id={} name={} description={} map={} revision={} distribution={} {} {}", EnumName(mode),
                             from.ID, from.TemplateName, from.TemplateDescription, from.MapID, from.MapRevision,
                             from.DistributionModeID, LoggingVM::Bool(customized), LoggingVM::Bool(editTemplate));
    });
    MapDetails map = CreateGridMap({.ID = MapIDType(12)});
    // The revision and the distribution are set on the map so that they can be recognised in the
    // template, where they must come out as revision=4 and distribution=-2.
    map.VisionRevision = 4;
    map.DefaultDistributionMode = DistributionMode::RandomCitiesDistribution;

    Follow("/MultiPlayer?CreateWithMap=12");
    Server.Take(Message::GetMapDetailsAsync).Answer(map);
    EXPECT_EQ(opened, "MultiPlayer id=-1 name=Custom Game description= map=12 revision=4 distribution=-2 True False")
        << AlertText().value_or("");
}

TEST_F(Links, FromTheSystemWaitUntilTheTabIsFree) {
    // A running wait is what keeps the tab busy, so both links arrive at a moment when they cannot
    // be followed.
    WaitDialogVM::Start(Stack(), "Busy...");
    SendrakSceneController::OnDeepLink("quorvel://GAME?ID=123");
    // The ID is not a number, so this link must add nothing to the record, even after the wait
    // ends.
    SendrakSceneController::OnDeepLink("quorvel://game?id=abc");
    Advance(500);
    EXPECT_EQ(Opened, "");

    WaitDialogVM::Stop(Stack(), "Busy");
    Advance(60);
    // The scheme's target is matched whatever its case, while the opener is handed the link
    // exactly as it was received.
    EXPECT_EQ(Opened, "game 123 DeepLink quorvel://GAME?ID=123 False;");
}

/// A game on the stack that counts its refreshes.
class CountingGame final : public OpenGameScene {
public:
    using OpenGameScene::OpenGameScene;

    int Refreshes = 0;

    // This is the number a pushed update has to carry to reach this game.
    std::optional<GameIDType> GameIDOpt() const override { return GameIDType(5); }
    std::optional<ErrorHandlerVM::OpenGame> Describe() const override { return ErrorHandlerVM::OpenGame(); }
    bool SuppressesBannerAds() const override { return false; }
    bool HasFinished() const override { return false; }
    void RefreshFromSocket(bool, bool) override { ++Refreshes; }
    bool GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>&) override { return false; }
    void RunAutopilotAndCommit() override {}
    void JumpToTutorialStep(int) override {}

private:
    // Calls the continuation at once with a bare scene, so the game counts as loaded without any
    // real content.
    void LoadScene(Continuation loaded) override {
        loaded(std::make_shared<Scene>(Stack, "Game", &engine::Object::CreateUi("Game")));
    }
};

TEST_F(Links, APushedUpdateReachesItsGameOnceTheWaitIsOver) {
    VMShared::Init();
    const auto game = std::make_shared<CountingGame>(Stack());
    Stack().Push(game);
    // Lets the push onto the stack finish before the wait begins, so that the game is in place
    // when the updates come.
    Settle();

    WaitDialogVM::Start(Stack(), "Busy...");
    Server.Push(Message::HandleGameUpdated, GameIDType(5), true, true, std::nullopt);
    // No game 6 is on the stack. If this update were taken for game 5, the final count would be 2
    // instead of 1.
    Server.Push(Message::HandleGameUpdated, GameIDType(6), true, true, std::nullopt);
    Advance(1000);
    EXPECT_EQ(game->Refreshes, 0);
    WaitDialogVM::Stop(Stack(), "Busy");
    Advance(250);
    // Exactly one refresh shows that the update held back by the wait was neither lost nor
    // repeated.
    EXPECT_EQ(game->Refreshes, 1);
}

TEST_F(Links, APushedNewVersionOfAModIsFetchedAndHandedOn) {
    VMShared::Init();
    std::vector<std::string> heard;
    VMShared::ModUpdated().Add([&](const Mod& mod) { heard.push_back(fmt::format("{} {}", mod.ID, mod.Name)); });

    // The message carries the mod's ID but not its contents, so the client has to fetch the mod.
    // Listeners must hear nothing until that answer is in.
    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ModUpdated","ModID":44})"));
    Settle();
    const auto fetch = Server.Take(Message::GetModsByIDAsync);
    EXPECT_EQ(std::get<1>(fetch.Arguments), std::vector{ModIDType(44)});
    EXPECT_TRUE(heard.empty());
    fetch.Answer(std::vector{Mod::Create(ModIDType(44), PlayerIDType(7), "Rivers", std::nullopt)});
    Settle();
    EXPECT_EQ(heard, std::vector<std::string>{"44 Rivers"});

    // Other commands are only logged, and nobody signed in fetches nothing.
    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"Reboot","ModID":44})"));
    // Signing out between the two pushes lets the one check at the end cover both cases: another
    // command while signed in, and the right command while signed out. The earlier fetch has been
    // taken already, so anything pending would be new.
    SignIn::DoSignOut();
    Server.Push(Message::HandleGenericDown, std::string(R"({"command":"ModUpdated","ModID":44})"));
    Settle();
    EXPECT_TRUE(Server.Pending().empty());
}

TEST_F(Links, APushedNoticeShowsAsABannerLightsTheNotificationsAndBringsItsTournamentUpToDate) {
    VMShared::Init();
    std::vector<int> refreshed;
    // Stands in for an open tournament page and notes which tournament it is asked to refresh.
    PushNotifications::Installed().RefreshOpenTournament = [&](int id) {
        refreshed.push_back(id);
        return true;
    };
    // The flag must be down beforehand, or finding it raised later would prove nothing.
    ASSERT_FALSE(MessageExtrasVM::Get().UnackedInAppNotifications);
    Server.Push(Message::HandleGenericDown,
                std::string(R"({"command":"Notified","Subject":"Your round 2 game in the tournament <b>Cup</b> has )"
                            R"(begun","Data":{"GameID":8,"TournamentID":40}})"));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Your round 2 game in the tournament <b>Cup</b> has begun"));
    EXPECT_TRUE(MessageExtrasVM::Get().UnackedInAppNotifications);
    // The data names both game 8 and tournament 40; the tournament's number is the one that must
    // reach the hook, and just once.
    EXPECT_EQ(refreshed, std::vector{40});
}

}  // namespace
}  // namespace quorvel
