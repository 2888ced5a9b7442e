/*
 * Defines gallery samples of the screens for community levels, liked levels, a level's details and
 * the player's own levels. Each one creates a Levels, which keeps an app and a fake server in the
 * driver and signs a player in. The sample then opens a screen, takes the request which that
 * screen sends, answers it with made-up data and settles. The order matters: the screen must be
 * opened before its request can be taken, and settling comes after the answer.
 */
#include <fmt/format.h>

#include "client/platform/openers/games.hpp"
#include "client/screens/levels/community/community_levels_scene.hpp"
#include "client/screens/levels/details/level_details_scene.hpp"
#include "client/screens/levels/level_openers.hpp"
#include "client/screens/levels/mine/my_levels_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/levels/level_replies.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// The signed-in player's ID. SampleDetails also uses it as the owner, which makes a level the
// player's own.
constexpr PlayerIDType kAda{7};

// Holds references to an app and a server that the driver owns, so both live on after the Levels
// has gone out of scope. The app is kept before the server, as members are initialised in the
// order they are declared.
struct Levels {
    TestApp& Game;
    test::FakeServer& Server;

    explicit Levels(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        // These two requests get an empty reply whenever they arrive, so that a sample has to deal
        // only with the request it is about. The handlers are set before the sign-in, which may
        // set such requests off.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Server.On(Message::GetSPEDataAsync, [](auto&&...) { return GetSPEDataReturn(); });
        Player ada = Player::Create(kAda, std::nullopt, "Ada");
        ada.Level = 23;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
    }

    void Settle() { Game.Settle(); }
    StackRef Stack() { return Game.Stack(); }
};

std::shared_ptr<const PlayerInfo2> Info(std::string name, int level) {
    return std::make_shared<const PlayerInfo2>(PlayerInfo2{.Name = std::move(name), .Level = level});
}

// Makes a level whose figures all follow from i, which must not be 0 because the likes are 1200 /
// i. For i = 3 that is 240 attempts, 111 wins and 400 likes, named Two fronts, by Brannoc at level
// 33, with a record of 3 turns and results of the player's own.
LevelInfo SampleLevel(int i) {
    static const char* names[] = {"Island hopping", "The long march",    "Fortress of the north",
                                  "Two fronts",     "Blind man's bluff", "Last stand"};
    LevelInfo level{.NumAttempts = 80 * i, .NumWins = 37 * i, .NumLikes = 1200 / i};
    level.Template.ID = TemplateIDType(900'000 + i);
    // The remainder keeps the index inside the six names: 1 gives The long march, and 6 comes
    // round to Island hopping.
    level.Template.Name = names[i % 6];
    level.Template.MapID = MapConstants::TutorialMapID;
    level.Template.Owner = PlayerIDType(400 + i);
    level.Template.OwnerInfoOpt = Info(i % 2 ? "Brannoc" : "Cressida", 30 + i);
    // Odd levels have a record holder and every third has the player's own results. Over 1 to 6
    // this covers each mix: 1 and 5 have only a record, 3 has both, 6 only results, and 2 and 4
    // neither.
    if (i % 2 == 1) {
        level.RecordHolder = PlayerIDType(500 + i);
        level.RecordHolderOpt = PlayerInfo2{.Name = "Dunstan", .Level = 51};
        level.RecordHolderTurns = i;
    }
    if (i % 3 == 0) {
        level.YourResultsOpt = LevelResults{.AttemptCount = 3, .WinCount = 1, .WonInTurns = 1234};
    }
    return level;
}

const Sample kCommunityLevels("levels/community", [](Driver& ui) {
    Levels levels(ui);
    Open::CommunityLevels(levels.Stack());
    // The total is larger than the six levels sent, so the screen has to treat them as part of a
    // longer list.
    LevelInfos page{.TotalLevels = 60};
    for (int i = 1; i <= 6; ++i) {
        page.Levels.push_back(SampleLevel(i));
    }
    levels.Server.Take(Message::GetLevelsAsync).Answer(page);
    levels.Settle();
});

const Sample kLikedLevels("levels/liked-none", [](Driver& ui) {
    Levels levels(ui);
    CommunityLevelsSubScene::Open(levels.Stack(), true);
    // An empty answer, not a missing one: the request succeeds and there is nothing to list.
    levels.Server.Take(Message::GetLikedLevelsAsync).Answer(std::vector<LevelInfo>());
    levels.Settle();
});

// Makes the details of one level as seen by another player or by its creator. With forCreator the
// owner is the signed-in player and CreatorOpt is filled with versions, play logs and a save;
// without it the owner is player 401 and CreatorOpt stays empty.
LevelDetails SampleDetails(bool forCreator) {
    // The built-in template is cloned because the name, message and owner are overwritten below,
    // and the built-in one must keep its own.
    auto level = std::make_shared<GameTemplate>(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone());
    level->TemplateName = "Island hopping";
    level->Name = "Island hopping";
    level->PersonalMessage = "Take the islands one by one before the AI gets its navy together.";
    level->TemplateOwner = forCreator ? kAda : PlayerIDType(401);
    level->SinglePlayerLevelData =
        SinglePlayerLevelData{.State = SinglePlayerLevelState::Public,
                              .DateWentPublic = DateTime::Utc({.Year = 2026, .Month = 9, .Day = 14})};
    LevelDetails details{.Level = level,
                         .CreatorInfoOpt = PlayerInfo2{.Name = forCreator ? "Ada" : "Brannoc", .Level = 31},
                         .NumAttempts = 4321,
                         .NumWins = 1998,
                         .NumLikes = 312,
                         .RecordHolder = PlayerIDType(505),
                         .RecordHolderInfo = PlayerInfo2{.Name = "Dunstan", .Level = 51},
                         .RecordHolderNumTurns = 7};
    if (forCreator) {
        LevelDetailsForCreator creator;
        creator.OtherVersions = {TemplateIDType(900'101), TemplateIDType(900'102)};
        creator.WinFrequency = {{5, 2}, {7, 9}, {9, 6}, {12, 1}};
        // The remainders vary the rows: attempts run from 1 to 4, wins from 0 to 2, and every
        // other player likes the level. The row for i = 2 is Player 3 at level 5, with 3 attempts,
        // 2 wins and a like.
        for (int i = 0; i < 12; ++i) {
            creator.PlayLogs.push_back(
                {.PlayerInfo = PlayerInfo2{.Name = fmt::format("Player {}", i + 1), .Level = 3 + i},
                 .Results = LevelResults{.PlayerID = PlayerIDType(600 + i),
                                         .AttemptCount = 1 + i % 4,
                                         .WinCount = i % 3,
                                         .Like = i % 2 == 0}});
        }
        // The save belongs to player 600, who is also Player 1 in the first row of the play logs.
        creator.Saves.push_back({.SavedGameID = 77,
                                 .PlayerID = PlayerIDType(600),
                                 .Player = PlayerInfo2{.Name = "Player 1"},
                                 .Date = DateTime::Utc({.Year = 2026, .Month = 12, .Day = 1}),
                                 .IsWin = true,
                                 .NumTurns = 9});
        details.CreatorOpt = creator;
    }
    return details;
}

const Sample kLevelDetails("levels/details", [](Driver& ui) {
    Levels levels(ui);
    Open::LevelDetails(levels.Stack(), TemplateIDType(900'001));
    // Taken by hand before the loop below, so that this request gets the sample's details and not
    // whatever AnswerAll gives.
    levels.Server.Take(Message::GetLevelDetailsAsync).Answer(SampleDetails(false));
    levels.Game.Ui.WaitUntil([&] {
        // Opening the level can send further requests one after another, so all that are pending
        // are answered again at each check until the screen shows.
        levels.Server.AnswerAll();
        return levels.Game.Showing<LevelDetailsScene>() != nullptr;
    });
    levels.Settle();
});

const Sample kLevelDetailsCreator("levels/details-creator", [](Driver& ui) {
    Levels levels(ui);
    Open::LevelDetails(levels.Stack(), TemplateIDType(900'001));
    levels.Server.Take(Message::GetLevelDetailsAsync).Answer(SampleDetails(true));
    levels.Game.Ui.WaitUntil([&] {
        levels.Server.AnswerAll();
        return levels.Game.Showing<LevelDetailsScene>() != nullptr;
    });
    levels.Settle();
    auto& screen = levels.Game.Shown<LevelDetailsScene>();
    // The play logs may lie below the visible part of the page, so the scroll view is moved to
    // them. It is settled once before, so that the panel has its place, and once after, so that
    // the scrolling is done.
    screen.Owner().RequireInChildren<engine::ScrollView>().ScrollIntoView(*screen.PlayLogPanel);
    levels.Settle();
});

std::vector<GameTemplateInfo> MyLevels() {
    std::vector<GameTemplateInfo> levels;
    // Adds one level to the list captured by reference. Without a parent, ParentLevelID keeps its
    // default value.
    const auto add = [&](int id, std::string name, SinglePlayerLevelState state, std::optional<int> parent) {
        GameTemplateInfo level{
            .ID = TemplateIDType(id), .Name = std::move(name), .MapID = MapConstants::TutorialMapID, .State = state};
        if (parent) {
            level.ParentLevelID = TemplateIDType(*parent);
        }
        levels.push_back(level);
    };
    add(1, "Island hopping", SinglePlayerLevelState::Public, std::nullopt);
    // Has the name of level 1 and names it as its parent, so the list holds a public level
    // together with a version still in development. The other three have no parent.
    add(2, "Island hopping", SinglePlayerLevelState::Development, 1);
    add(3, "The long march", SinglePlayerLevelState::Retired, std::nullopt);
    add(4, "A level in the making", SinglePlayerLevelState::Development, std::nullopt);
    return levels;
}

const Sample kMyLevels("levels/mine", [](Driver& ui) {
    Levels levels(ui);
    MyLevelsScene::Open(levels.Stack());
    levels.Server.Take(Message::GetTemplatesAsync).Answer(MyLevels());
    levels.Settle();
});

const Sample kCreateLevel("levels/mine-create", [](Driver& ui) {
    Levels levels(ui);
    MyLevelsScene::Open(levels.Stack());
    // The player has no levels yet, so the screen opens with an empty list.
    levels.Server.Take(Message::GetTemplatesAsync).Answer(std::vector<GameTemplateInfo>());
    levels.Settle();
    // The button is looked up only after the answer has been settled, when the screen is sure to
    // be showing.
    levels.Game.Click(levels.Game.Shown<MyLevelsScene>().CreateBtn);
});

}  // namespace
}  // namespace quorvel::gallery
