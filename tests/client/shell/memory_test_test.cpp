/*
 * Runs the memory test, which plays single-player games one after another, against a scripted
 * server. One test starts a game through StartGCTest, answers the request for the mod and inspects
 * the game handed to the LaunchGame callback. The other puts a SelfPlayingGame on the scene stack
 * and calls PlayOpenGame again and again, reading from a counter whether each call asked for a
 * turn. Both share the fixture, whose callback keeps launched games in a list and opens no scene
 * for them.
 */
#include "client/shell/memory_test.hpp"

#include <gtest/gtest.h>

#include "client/platform/application/debug_switches.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"

namespace quorvel {
namespace {

constexpr ModIDType kMod{189};

/// A game on the stack that counts the turns its autopilot was asked for, and ends when told to.
class SelfPlayingGame final : public OpenGameScene {
public:
    using OpenGameScene::OpenGameScene;

    int AutopilotTurns = 0;
    bool Finished = false;

    std::optional<ErrorHandlerVM::OpenGame> Describe() const override { return ErrorHandlerVM::OpenGame(); }
    bool SuppressesBannerAds() const override { return false; }
    bool HasFinished() const override { return Finished; }
    void RefreshFromSocket(bool, bool) override {}
    bool GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>&) override { return false; }
    void RunAutopilotAndCommit() override { ++AutopilotTurns; }
    void JumpToTutorialStep(int) override {}

private:
    // Hands over a bare scene before returning, so the one Settle in PushGame has nothing outside
    // the test to wait for.
    void LoadScene(Continuation loaded) override {
        loaded(std::make_shared<Scene>(Stack, "Game", &engine::Object::CreateUi("Game")));
    }
};

struct MemoryTestGames : testing::Test, test::TestClient {
    MemoryTestGames() {
        test::InstallPackagedMaps();
        LocalHost::Current().CreateModContext = mods::CreateModContext;
        // Takes ownership of the game and leaves the scene stack alone, which is why an ended game
        // is still in front after the next one has launched.
        SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Launched.push_back(std::move(game)); }});
    }

    /// The mod, as the server would give it, once: the game opens with what making it fetched.
    void AnswerTheMod() {
        Advance(100);
        const auto fetch = Server.Take(Message::GetModsByIDAsync);
        EXPECT_EQ(std::get<1>(fetch.Arguments), std::vector{kMod});
        Mod mod = Mod::Create(kMod, PlayerIDType(7), "Memory", std::string("published"));
        // The hook has an empty body, so the mod takes part in the game without adding any orders.
        mod.SetCodeFiles(
            {{"Server_AdvanceTurn.lua", {.Code = "function Server_AdvanceTurn_End(game, addNewOrder) end"}}});
        fetch.Answer(std::vector{std::move(mod)});
        Settle();
    }

    std::shared_ptr<SelfPlayingGame> PushGame() {
        auto game = std::make_shared<SelfPlayingGame>(Stack());
        Stack().Push(game);
        Settle();
        return game;
    }

    std::vector<LocalGamePtr> Launched;
};

TEST_F(MemoryTestGames, PitTheLocalPlayerAgainstThreeAIsWithTheModAndNoQuestions) {
    SendrakSceneController::StartGCTest(Stack());
    AnswerTheMod();

    ASSERT_EQ(Launched.size(), 1U);
    const GameZk& game = Launched[0]->Game;
    EXPECT_EQ(game.Players.size(), 4U);
    // Four players less three AIs leaves one place for the local player, and NoTeam throughout
    // means that nobody is allied.
    int ais = 0;
    for (const auto& [id, player] : game.Players) {
        ais += player.IsAI() ? 1 : 0;
        EXPECT_EQ(player.Team, NoTeam);
    }
    EXPECT_EQ(ais, 3);
    EXPECT_TRUE(Launched[0]->Settings().Mods.contains(kMod));
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_EQ(WaitText(), std::nullopt);
}

TEST_F(MemoryTestGames, PlayTurnByTurnAndOneAfterAnother) {
    const auto game = PushGame();

    MemoryTest::PlayOpenGame(false);
    EXPECT_EQ(game->AutopilotTurns, 0) << "neither the memory test nor the debug word asks";
    // The debug word is enough by itself: the argument is still false, yet the count goes from 0
    // to 1.
    DebugWords::Set("aap");
    MemoryTest::PlayOpenGame(false);
    EXPECT_EQ(game->AutopilotTurns, 1);
    DebugWords::Set("");

    // An open wait dialog outranks the argument, so even a call with true leaves the count at 1.
    // Once the dialog has stopped, the same call brings it to 2.
    WaitDialogVM::Start(Stack(), "Busy...");
    MemoryTest::PlayOpenGame(true);
    EXPECT_EQ(game->AutopilotTurns, 1) << "a busy tab is left alone";
    WaitDialogVM::Stop(Stack(), "Busy");

    MemoryTest::PlayOpenGame(true);
    EXPECT_EQ(game->AutopilotTurns, 2);
    EXPECT_TRUE(Server.Pending().empty()) << "no new game while this one goes on";

    // From here the game has ended, so a call can no longer ask for a turn and can at most start
    // the next game. With the debug word and false nothing is requested; with true the mod is
    // fetched again, and answering it launches exactly one game.
    game->Finished = true;
    DebugWords::Set("aap");
    MemoryTest::PlayOpenGame(false);
    EXPECT_TRUE(Server.Pending().empty()) << "only the memory test starts the next game";
    DebugWords::Set("");
    MemoryTest::PlayOpenGame(true);
    AnswerTheMod();
    EXPECT_EQ(Launched.size(), 1U);

    // The ended game stays in front until the next has loaded: it is followed only once.
    MemoryTest::PlayOpenGame(true);
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_EQ(Launched.size(), 1U);
}

}  // namespace
}  // namespace quorvel
