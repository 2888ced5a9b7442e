#include <sys/wait.h>
#include <unistd.h>

#include "client/platform/resources/resource_package.hpp"
#include "client/platform/resources/resources_zk.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/services/files.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/client/platform/platform_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;

constexpr TemplateIDType kFirst = BuiltInTemplate::First;
constexpr TemplateIDType kSecond = BuiltInTemplate::Fog;
constexpr TerritoryIDType kLastStand{42};

/// The first levels of the campaign on the real file store, with their map in a package of built-in files.
struct ALevel : PlatformFixture {
    TempDir Package;
    LocalGamePtr Game;

    ALevel() {
        const MapDetails map = CreateGridMap({.Territories = 42, .ID = MapConstants::SmallEarthBoardMapMapID});
        std::filesystem::create_directories(Package.Path() / "Maps");
        engine::WriteFileAtomically(Package.Path() / fmt::format("Maps/{}.map", map.ID),
                                    CompressionUtility::CompressBytes(SerializeBinaryHelper(map)));
    }

    /// Runs a part of the journey in a process of its own, which knows only what the earlier parts stored.
    void InANewProcess(const std::function<void()>& part) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 2;
            try {
                Restart();
                ResourcesZk::Init(ResourcePackage(Package.Path()));
                SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Game = std::move(game); }});
                part();
                status = HasFailure() ? 1 : 0;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
            }
            std::fflush(stdout);
            _exit(status);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "it was killed";
        ASSERT_EQ(WEXITSTATUS(status), 0) << "that part failed in its process";
    }

    void Open(TemplateIDType levelID, const char* answerOpt = nullptr) {
        Game.reset();
        Popups.clear();
        SPEManager::StartLevel(Stack, levelID);
        if (answerOpt) {
            ASSERT_EQ(Prompts.size(), 1u);
            const AlertVM::Prompt prompt = Prompts.front();
            Prompts.clear();
            const auto button = std::ranges::find(prompt.Buttons, answerOpt);
            ASSERT_NE(button, prompt.Buttons.end()) << prompt.Message;
            prompt.Chosen(static_cast<int>(button - prompt.Buttons.begin()));
        }
        RunUntil([&] { return Game || !Popups.empty(); }, 10);
        if (Game) {
            SPEManager::GameFinishedLoading(Stack, Game);
        }
    }

    void PlayTurn(const OrderList& orders) {
        std::optional<Reply<bool>> received;
        SPEMessage::SendOrders(Game, {}, Game->Game.ID, orders, Game->Game.TurnNumber(), false, false,
                               [&](Reply<bool> reply) { received = std::move(reply); });
        RunUntil([&] { return received.has_value(); }, 10);
        received->ThrowIfError();
        SPEManager::CheckTakeTurns(Stack, Game, false);
    }

    OrderList DeployAll() const {
        const GamePlayer& human = Game->Game.Players.at(*HumanOf(*Game));
        const GameStanding& standing = *Game->LatestTurnStanding;
        const auto territories = Values(standing.Territories);
        const auto own = std::ranges::find(territories, human.ID(), &TerritoryStanding::OwnerPlayerID);
        return {std::make_shared<GameOrderDeploy>(human.ID(), human.Income(0, standing).Total(), (*own).ID)};
    }

    /// Hands the human a host on every territory but the last, and marches on that one.
    void Overwhelm() {
        const PlayerIDType human = *HumanOf(*Game);
        for (TerritoryStanding& territory : Values(Game->LatestTurnStanding->Territories)) {
            if (territory.ID != kLastStand) {
                territory = {territory.ID, human, Armies(1000)};
            }
        }
        Game->ActiveTurnOrders->clear();
        for (GamePlayer& player : Values(Game->Game.Players)) {
            player.HasCommittedOrders = false;
        }
        OrderList orders = DeployAll();
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(
            human, TerritoryIDType(41), kLastStand, AttackTransferEnum::AttackTransfer, false, Armies(900), false));
        PlayTurn(orders);
    }

    static LevelResults OnDevice(TemplateIDType levelID = kFirst) {
        return LocalResultsVM::DeserializeLocalResults().value_or(SPEData()).GetOrCreateLevelResults(levelID);
    }
};

TEST_F(ALevel, SignedOutWithNoServerStartsSavesResumesInANewProcessIsWonAndUnlocksTheNext) {
    ASSERT_TRUE(Settings.Server.empty());
    InANewProcess([&] {
        Open(kSecond);
        EXPECT_FALSE(Game);
        EXPECT_THAT(Popups, testing::ElementsAre(HasSubstr("haven't unlocked")));
        Open(kFirst);
        ASSERT_TRUE(Game);
        for (int turn = 0; turn < 2; ++turn) {
            PlayTurn(DeployAll());
        }
    });
    InANewProcess([&] {
        Open(kFirst, "Yes");
        ASSERT_TRUE(Game);
        EXPECT_EQ(Game->Game.NumberOfTurns, 2);
        PlayTurn(DeployAll());
        Overwhelm();
        ASSERT_EQ(Game->Game.State, GameState::Finished);
        std::optional<RecordOutcome> outcome;
        SPEManager::GameEnded(Stack, Game, [&](const RecordOutcome& recorded) { outcome = recorded; });
        RunUntil([&] { return outcome.has_value(); }, 10);
        EXPECT_EQ(outcome->Result, SaveToProfileResult::Success);
        EXPECT_EQ(OnDevice().WinCount, 1);
    });
    InANewProcess([&] {
        EXPECT_EQ(OnDevice().WinCount, 1);
        EXPECT_EQ(OnDevice().WonInTurns, 4);
        Open(kSecond);
        ASSERT_TRUE(Game);
        EXPECT_EQ(Game->Settings().TemplateIDUsed, kSecond);
        EXPECT_THAT(Popups, testing::IsEmpty());
    });
}

}  // namespace
}  // namespace quorvel::test
