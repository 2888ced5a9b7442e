#include "shared/viewmodels/singleplayer/spe_manager.hpp"

#include <deque>
#include <set>
#include <thread>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/mod_message_types.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "tests/shared/viewmodels/singleplayer/level_fixture.hpp"
#include "tests/support/authority/local_game.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct LocalGames : LevelFixture {
    Reply<bool> Send(const LocalGamePtr& game, const OrderList& orders, std::optional<GameIDType> gameID = {}) {
        std::optional<Reply<bool>> received;
        SPEMessage::SendOrders(game, {}, gameID.value_or(game->Game.ID), orders, game->Game.TurnNumber(), false, false,
                               [&](Reply<bool> reply) { received = std::move(reply); });
        EXPECT_FALSE(received);
        Advance();
        return received.value();
    }

    static OrderList DeployAll(const ServerGameSP& game) {
        const GamePlayer& human = game.Game.Players.at(*HumanOf(game));
        const GameStanding& standing = *game.LatestTurnStanding;
        const auto territories = Values(standing.Territories);
        const auto own = std::ranges::find(territories, human.ID(), &TerritoryStanding::OwnerPlayerID);
        return {std::make_shared<GameOrderDeploy>(human.ID(), human.Income(0, standing).Total(), (*own).ID)};
    }
};

TEST_F(LocalGames, IDsCountOnAcrossRunsAndWrap) {
    EXPECT_EQ(SPEIdentity::NextGameID(), GameIDType(111));
    Relaunch();
    EXPECT_EQ(SPEIdentity::NextGameID(), GameIDType(112));
    Storage.Buckets["Shared"]["GameIdentity"] = 999'999;
    EXPECT_EQ(SPEIdentity::NextGameID(), GameIDType(999'999));
    EXPECT_EQ(SPEIdentity::NextGameID(), GameIDType(111));
}

TEST_F(LocalGames, GamesMadeAtOnceNeverShareAnID) {
    constexpr int kIDsEach = 200;
    std::vector<GameIDType> first, second;
    const auto take = [](std::vector<GameIDType>& ids) {
        for (int i = 0; i < kIDsEach; ++i) {
            ids.push_back(SPEIdentity::NextGameID());
        }
    };
    {
        std::jthread one(take, std::ref(first));
        std::jthread two(take, std::ref(second));
    }
    std::set<GameIDType> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), 2u * kIDsEach);
    EXPECT_EQ(SPEIdentity::NextGameID(), GameIDType(111 + 2 * kIDsEach));
}

TEST_F(LocalGames, OtherIDsGoToTheServer) {
    for (const int id : {110, 111, 999'999, 1'000'000, -5}) {
        SPEMessage::RegisterTurnWatched(nullptr, {}, GameIDType(id), 1);
        SPEMessage::GetTurnsAuthenticated(nullptr, {}, GameIDType(id), {0}, [](auto) {});
    }
    EXPECT_EQ(Server.Pending().size(), 2u * 3);
}

TEST_F(LocalGames, RefusalsAndFaultsArriveAsAServersWouldAndChangeNothing) {
    const LocalGamePtr game = NewGame();
    const LocalGamePtr inOtherTab = std::make_shared<ServerGameSP>(*game);
    const std::string before = SerializeSPEGame::SerializeBody(*game);

    EXPECT_TRUE(Send(game, {}).Error);
    const Reply<bool> wrongGame = Send(game, DeployAll(*game), GameIDType(5000));
    ASSERT_TRUE(wrongGame.Is(ErrorTypes::ServerError));
    EXPECT_THAT(*wrongGame.Error->ExtraInfo, HasSubstr("wrong single player game"));

    inOtherTab->Game.NumberOfTurns = 1;
    SavedSPE::SaveGame(*inOtherTab);
    EXPECT_TRUE(Send(game, DeployAll(*game)).Is(ErrorTypes::SinglePlayerGameOutOfSync));
    EXPECT_EQ(SerializeSPEGame::SerializeBody(*game), before);
}

TEST_F(LocalGames, TheScreenIsShownOnlyWhatTheHumanMaySee) {
    const LocalGamePtr game = NewGame(kSecond);
    std::vector<GameStanding> seen;
    SPEMessage::GetLatestGameInfoAuthenticated(game, {}, game->Game.ID,
                                               [&](auto reply) { seen.push_back(*reply.Require().LatestStanding); });
    SPEMessage::GetGameStandingsAuthenticated(game, {}, game->Game.ID, {0},
                                              [&](auto reply) { seen.push_back(*reply.Require().at(0)); });
    Advance();

    ASSERT_EQ(seen.size(), 2u);
    for (const GameStanding& standing : seen) {
        EXPECT_EQ(standing.Territories.at(TerritoryIDType(13)).OwnerPlayerID, HumanOf(*game));
        EXPECT_EQ(standing.Territories.at(TerritoryIDType(42)).FogLevel, StandingFogLevel::Fogged);
        EXPECT_EQ(standing.debug_TurnNumber, GameStanding::UnsetCounter);
    }
    EXPECT_EQ(Intercept::GameRefresh(*game).PlayerReferences.size(), 3u);
}

TEST_F(LocalGames, ALevelThatCannotStartSaysWhy) {
    const std::pair<void (*)(GameTemplate&), const char*> cases[] = {
        {[](GameTemplate& level) { level.TemplateCategory = TemplateCategoryType::BuiltInMP; }, "could not be found"},
        {[](GameTemplate& level) { level.ID = kSecond; }, "haven't unlocked"},
        {[](GameTemplate& level) { level.InvitedPlayers.clear(); }, "no players defined"},
        {[](GameTemplate& level) { level.InvitedPlayers.resize(1); }, "not have enough players"},
    };
    for (const auto& [spoil, message] : cases) {
        GameTemplate level = Level(kFirst);
        spoil(level);
        SPEManager::StartLevelWithoutSaveCheck(Stack, level);
        Advance(1);
        EXPECT_THAT(std::exchange(Popups, {}), ElementsAre(HasSubstr(message)));
    }
    EXPECT_FALSE(Game);
}

TEST_F(LocalGames, ModsInDevelopmentRunOnlyForTheirAuthorAndOnlyWithCode) {
    const auto modBy = [](int author, bool published, bool hasCode) {
        Mod mod = Mod::Create(ModIDType(3), PlayerIDType(author), "Tides",
                              published ? std::optional("https://code.example/a/b") : std::nullopt);
        if (hasCode) {
            mod.SetCodeFiles({{"Server_StartGame.lua", {}}});
        }
        return std::vector{mod};
    };
    const std::pair<std::vector<Mod>, const char*> cases[] = {
        {{}, "references mod 3 which does not exist"},
        {modBy(5, false, false), "development mod that doesn't exist"},
        {modBy(6, false, true), "isn't yours"},
        {modBy(6, true, true), nullptr},
        {modBy(5, false, true), nullptr},
        {modBy(5, false, false), nullptr},  // The code of the case before is still in the cache.
    };
    SignInAs(5);
    for (const auto& [mods, refusal] : cases) {
        bool loaded = false;
        SPEManager::LoadModsIntoCache(Stack, {ModIDType(3)}, [&] { loaded = true; });
        Server.Take(Message::GetModsByIDAsync).Answer(mods);
        EXPECT_EQ(loaded, !refusal);
        if (refusal) {
            EXPECT_THAT(std::exchange(Popups, {}), ElementsAre(HasSubstr(refusal)));
        }
    }
    EXPECT_EQ(LocalHost::Current().ModCache.at(ModIDType(3))->CodeFiles().size(), 1u);
}

TEST_F(LocalGames, ALevelWithModsAsksForThemOnce) {
    const FakeMod mod;
    GameTemplate level = Level(kFirst);
    FakeMod::AddTo(level);
    SPEManager::StartLevelWithoutSaveCheck(Stack, level);
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::GetModsByID));
    Server.Take(Message::GetModsByIDAsync).Answer(std::vector{FakeMod::Record()});
    Advance(1);
    ASSERT_TRUE(Game);
    EXPECT_TRUE(Game->Settings().Mods.contains(FakeMod::kID));
    EXPECT_THAT(Server.Pending(), IsEmpty());

    // A saved game is started again with what the server now holds of its mods.
    SPEManager::StartGame(Stack, std::exchange(Game, nullptr));
    EXPECT_FALSE(Game);
    Server.Take(Message::GetModsByIDAsync).Answer(std::vector{FakeMod::Record()});
    EXPECT_TRUE(Game);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(LocalGames, ACommunityLevelIsMadeByNameAndPublishedByBeatingIt) {
    constexpr TemplateIDType kOwn{900'000};
    SignInAs(5);
    std::string complaint;
    GameTemplate created;
    for (const char* name : {"  ", " Moat "}) {
        CustomSinglePlayerLevelVM::CreateLevel(
            Stack, name, [&](const std::string& text) { complaint += text; }, [&](auto& level) { created = level; });
    }
    Server.Take(Message::CreateTemplateAsync).Answer(kOwn);
    EXPECT_EQ(complaint, "Please enter a level name");
    EXPECT_EQ(created.TemplateName, "Moat");
    EXPECT_EQ(created.ID, kOwn);

    GameTemplate level = Level(kFirst);
    level.ID = kOwn;
    SPEManager::BeginPublishLevel(Stack, kOwn);
    Server.Take(Message::GetTemplateAsync).Answer(level);
    Advance(1);
    Server.Take(Message::TestMakePublicSettingsAsync).Answer();
    ASSERT_TRUE(Game);

    Game->Game.State = GameState::Finished;
    SPEManager::CheckPublish(Stack, *Game);
    EXPECT_THAT(Server.Pending(), IsEmpty());

    Game->Game.Players.at(PlayerIDType(5)).State = GamePlayerState::Won;
    SPEManager::GameEnded(Stack, Game, [](auto&) {});
    Server.Take(Message::RecordSPEAsync).Fail(ErrorTypes::CannotRecordSPEForYourOwnLevel);
    const auto publish = Server.Take(Message::MakeLevelPublicAsync);
    EXPECT_THAT(std::get<2>(publish.Arguments), testing::Not(HasSubstr("ada@")));
    publish.Answer();
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("Good luck!"), HasSubstr("now published")));
}

/// Timers as the main loop runs them: each pass fires those that were set before it began, in order.
struct TimerPasses {
    std::deque<Action> Set;

    TimerPasses() {
        TimerVM::Init([this](const std::string&, int, Action action) { Set.push_back(std::move(action)); });
    }

    void Pass() {
        for (std::size_t due = Set.size(); due > 0; --due) {
            const Action timer = std::move(Set.front());
            Set.pop_front();
            timer();
        }
    }
};

TEST_F(LocalGames, RepliesAskedForByAReplyComeInTheSamePassButNeverInsideTheCallThatAsked) {
    const LocalGamePtr game = NewGame();
    TimerPasses timers;
    std::vector<std::string> seen;
    bool asking = false;
    const auto askForLatest = [&](std::string name) {
        asking = true;
        SPEMessage::GetLatestGameInfoAuthenticated(game, {}, game->Game.ID, [&, name](auto reply) {
            seen.push_back(asking ? name + " inside the call" : name);
            reply.ThrowIfError();
        });
        asking = false;
    };
    const auto refresh = [&](std::function<void()> then) {
        asking = true;
        SPEMessage::GameRefresh(game, {}, game->Game.ID, true, true, -1, -1, false, std::nullopt, [&, then](auto) {
            seen.push_back(asking ? "refresh inside the call" : "refresh");
            TimerVM::Delay("other", 0, [&] { seen.push_back("other timer"); });
            then();
            seen.push_back("refresh done");
        });
        asking = false;
    };

    refresh([&] { askForLatest("latest"); });
    EXPECT_THAT(seen, IsEmpty());
    timers.Pass();
    // Other timers keep to the next pass.
    EXPECT_THAT(seen, ElementsAre("refresh", "refresh done", "latest"));
    timers.Pass();
    EXPECT_THAT(seen, ElementsAre("refresh", "refresh done", "latest", "other timer"));

    // A reply that throws has the replies that it asked for come at the next pass.
    seen.clear();
    refresh([&] {
        askForLatest("after the fault");
        throw std::runtime_error("fault");
    });
    EXPECT_THROW(timers.Pass(), std::runtime_error);
    EXPECT_THAT(seen, ElementsAre("refresh"));
    timers.Pass();
    EXPECT_THAT(seen, ElementsAre("refresh", "other timer", "after the fault"));
}

TEST_F(LocalGames, RepliesThatAskForMoreWithoutEndGiveTheFrameBackNowAndThen) {
    const LocalGamePtr game = NewGame();
    TimerPasses timers;
    int replies = 0;
    std::function<void()> ask = [&] {
        SPEMessage::GetLatestGameInfoAuthenticated(game, {}, game->Game.ID, [&](auto) {
            ++replies;
            ask();
        });
    };
    ask();
    timers.Pass();
    const int inOnePass = replies;
    EXPECT_GT(inOnePass, 10);
    EXPECT_LT(inOnePass, 1000);
    timers.Pass();
    EXPECT_EQ(replies, 2 * inOnePass);
    ask = [] {};
    timers.Pass();
}

/// Drives a level as its screen does.
struct PlayingALevel : LocalGames {
    void Open(TemplateIDType levelID, const char* answerOpt = nullptr) {
        Game.reset();
        SPEManager::StartLevel(Stack, levelID);
        if (answerOpt) {
            Choose(answerOpt);
        }
        Advance(1);
        if (Game) {
            SPEManager::GameFinishedLoading(Stack, Game);
        }
    }

    void PlayTurn(const OrderList& orders) {
        Send(Game, orders).ThrowIfError();
        SPEManager::CheckTakeTurns(Stack, Game, false);
    }

    /// Hands the human a host on every territory but the last, and marches on that one.
    void Overwhelm() {
        constexpr TerritoryIDType kLastStand{42};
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
        OrderList orders = DeployAll(*Game);
        orders.push_back(std::make_shared<GameOrderAttackTransfer>(
            human, TerritoryIDType(41), kLastStand, AttackTransferEnum::AttackTransfer, false, Armies(900), false));
        PlayTurn(orders);
    }
};

TEST_F(PlayingALevel, WithNoServerItStartsSavesResumesIsWonAndUnlocksTheNext) {
    HasServer = false;
    Relaunch();
    Open(kSecond);
    EXPECT_FALSE(Game);
    Open(kFirst);
    ASSERT_TRUE(Game);
    for (int turn = 0; turn < 2; ++turn) {
        PlayTurn(DeployAll(*Game));
    }
    const Bytes standing = SerializeBinaryHelper(*Game->LatestTurnStanding);

    Relaunch();
    Open(kFirst, "Yes");
    ASSERT_TRUE(Game);
    EXPECT_EQ(Game->Game.NumberOfTurns, 2);
    EXPECT_EQ(SerializeBinaryHelper(*Game->LatestTurnStanding), standing);
    for (int turn = 2; turn < 4; ++turn) {
        EXPECT_EQ(OnDevice().AttemptCount, 0);
        PlayTurn(DeployAll(*Game));
    }
    EXPECT_EQ(OnDevice().AttemptCount, 1);

    Overwhelm();
    ASSERT_EQ(Game->Game.State, GameState::Finished);
    std::optional<RecordOutcome> outcome;
    SPEManager::GameEnded(Stack, Game, [&](const RecordOutcome& recorded) { outcome = recorded; });
    EXPECT_EQ(outcome.value().Result, SaveToProfileResult::Success);

    Relaunch();
    Open(kSecond);
    ASSERT_TRUE(Game);
    EXPECT_EQ(Game->Settings().TemplateIDUsed, kSecond);
    EXPECT_EQ(OnDevice().WinCount, 1);
    EXPECT_EQ(OnDevice().WonInTurns, 5);
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("haven't unlocked")));
    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_THAT(Downloads, IsEmpty());
}

TEST_F(PlayingALevel, APublishingAttemptThatThePlayerLeftGoesOnWhereItWasOrBeginsAgainIfAsked) {
    constexpr TemplateIDType kOwn{900'000};
    GameTemplate level = Level(kFirst);
    level.ID = kOwn;
    const auto attempt = [&](const char* answerOpt) {
        Game.reset();
        SignInAs(5);
        SPEManager::BeginPublishLevel(Stack, kOwn);
        Server.Take(Message::GetTemplateAsync).Answer(level);
        if (answerOpt) {
            Choose(answerOpt);
        }
        Advance(1);
    };
    attempt(nullptr);
    Server.Take(Message::TestMakePublicSettingsAsync).Answer();
    ASSERT_TRUE(Game);
    SPEManager::GameFinishedLoading(Stack, Game);
    for (int turn = 0; turn < 2; ++turn) {
        PlayTurn(DeployAll(*Game));
    }

    Relaunch();
    attempt("Yes");
    ASSERT_TRUE(Game);
    EXPECT_TRUE(Game->IsPublishing);
    EXPECT_EQ(Game->Game.NumberOfTurns, 2);
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "the attempt was verified as it began";

    Relaunch();
    attempt("No, start a new attempt");
    Server.Take(Message::TestMakePublicSettingsAsync).Answer();
    ASSERT_TRUE(Game);
    EXPECT_TRUE(Game->IsPublishing);
    EXPECT_LT(Game->Game.NumberOfTurns, 2);
}

TEST_F(PlayingALevel, TheAIsMoveOnTheScreensTickOnlyOnceNoHumanIsPlaying) {
    Open(kFirst);
    EXPECT_FALSE(SPEManager::CheckTakeTurns(Stack, Game, true));

    GameTemplate level = Level(kFirst);
    level.InvitedPlayers.front().InviteString = PlayerInvite::AIPlayer;
    SPEManager::StartLevelWithoutSaveCheck(Stack, level);
    Advance(1);
    EXPECT_FALSE(SPEManager::GameFinishedLoading(Stack, Game));
    EXPECT_TRUE(SPEManager::CheckTakeTurns(Stack, Game, true));
    EXPECT_EQ(SavedSPE::TryGetSaveFromGame(*Game).value().Header.NumberOfTurns, 1);
}

}  // namespace
}  // namespace quorvel::test
