#include "shared/viewmodels/singleplayer/level_results.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/report_message_types.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "tests/shared/viewmodels/singleplayer/level_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr PlayerIDType kAda{5};

SPEData Wins(std::initializer_list<std::pair<int, int>> levelsAndTurns) {
    SPEData data{.PlayerID = kAda};
    for (const auto& [level, turns] : levelsAndTurns) {
        data.GetOrCreateLevelResults(TemplateIDType(level)).Record(RecordSPEType::Win, turns);
    }
    return data;
}

struct LevelResultsTest : LevelFixture {
    std::vector<RecordOutcome> Outcomes;

    /// Signs in, with the server knowing of no results.
    void SignInAda() {
        SignInAs(kAda.GetValue());
        SPEManager::PathSPEData(Stack, [](SPEData&) {});
        Server.Take(Message::GetSPEDataAsync).Answer(GetSPEDataReturn{.SPEData = Wins({})});
        Server.On(Message::MigrateSPEDataAsync, [](auto&&...) {});
        Server.AnswerAll();
    }

    LocalGamePtr End(LocalGamePtr game) {
        SPEManager::Init(Stack);
        SavedSPE::SaveGame(*game);
        SPEManager::GameEnded(Stack, game, [this](const RecordOutcome& outcome) { Outcomes.push_back(outcome); });
        return game;
    }
};

TEST_F(LevelResultsTest, TheDevicesDocumentIsAsWorkedOutByHand) {
    const std::string xml =
        R"(<spedata PlayerID="-1"><Results><di __k="50" PlayerID="-1" TemplateID="50" WonInTurns="2147483647" )"
        R"(FirstWonDate="0" LastCompletionDate="1" FirstAttemptDate="2" LastAttemptDate="3" AttemptCount="4" )"
        R"(WinCount="0" Skipped="1"/></Results></spedata>)";
    const SPEData data = LocalResultsVM::DeserializeSPEData(xml).value();
    EXPECT_EQ(data.Results.at(kFirst).AttemptCount, 4);
    EXPECT_EQ(LocalResultsVM::SerializeSPEData(data), xml);

    Storage.Buckets["Player_6"]["LocalSPE3"] = xml;
    SignInAs(6);
    EXPECT_THAT(LocalResultsVM::DeserializeLocalResults,
                testing::ThrowsMessage<std::exception>(HasSubstr("pid=6 ret=-1")));
    EXPECT_FALSE(LocalResultsVM::DeserializeSPEData(R"(<spedata PlayerID="6"/>)"));
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::ReportClientException));
}

TEST_F(LevelResultsTest, EachSideGetsTheOthersBetterResults) {
    SignInAs(kAda.GetValue());
    LocalResultsVM::Save(Wins({{50, 8}, {51, 10}, {52, 6}, {53, 7}}));
    SPEData merged;
    SPEManager::PathSPEData(Stack, [&](SPEData& data) { merged = data; });
    Server.Take(Message::GetSPEDataAsync)
        .Answer(GetSPEDataReturn{.SPEData = Wins({{50, 10}, {51, 8}, {52, 6}, {54, 5}})});

    const SPEData uploaded = std::get<1>(Server.Take(Message::MigrateSPEDataAsync).Arguments);
    EXPECT_THAT(uploaded.Results, ElementsAre(testing::Key(TemplateIDType(50)), testing::Key(TemplateIDType(53))));
    for (const auto& [level, turns] : {std::pair(50, 8), {51, 8}, {52, 6}, {53, 7}, {54, 5}}) {
        EXPECT_EQ(merged.Results.at(TemplateIDType(level)).WonInTurns, turns);
        EXPECT_EQ(OnDevice(TemplateIDType(level)).WonInTurns, turns);
    }
}

TEST_F(LevelResultsTest, ResultsThatArriveForAnotherPlayerAreDropped) {
    SignInAs(kAda.GetValue());
    SPEManager::PathSPEData(Stack, [](SPEData&) { ADD_FAILURE(); });
    SignInAs(6);
    Server.Take(Message::GetSPEDataAsync).Answer(GetSPEDataReturn{.SPEData = Wins({{50, 8}})});
    EXPECT_FALSE(OnDevice().Won());
}

TEST_F(LevelResultsTest, AWinIsUploadedWhenAskedForAndRecordedOnce) {
    SignInAda();
    const LocalGamePtr game = End(FinishedGame());
    EXPECT_THAT(Waits, ElementsAre("Recording win..."));
    Server.Take(Message::RecordSPEAsync)
        .Answer(RecordSPEReturn{.RequestSave = true, .TopScore = RecordSPEReturnType::FirstWin});
    EXPECT_THAT(Outcomes, IsEmpty());

    const auto upload = Server.Take(Message::RecordSPESaveAsync);
    EXPECT_THAT(std::get<4>(upload.Arguments), testing::AllOf(HasSubstr("<AllTurns"), Not(HasSubstr("ada@"))));
    upload.Answer();
    EXPECT_EQ(Outcomes.at(0).TopScore, RecordSPEReturnType::FirstWin);
    EXPECT_EQ(SavedSPE::TryGetSaveFromGame(*game)->RecordedWin, true);

    End(game);
    EXPECT_EQ(Outcomes.at(1).Result, SaveToProfileResult::Skipped);
    EXPECT_EQ(OnDevice().WinCount, 1);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(LevelResultsTest, AMissedWinIsSentAgainWithoutBeingCountedAgainOrTouchingTheNewerGame) {
    SignInAda();
    const LocalGamePtr won = End(FinishedGame());
    Server.Take(Message::RecordSPEAsync).Disconnect();
    EXPECT_EQ(Outcomes.at(0).Result, SaveToProfileResult::FailedDueToConnection);
    const LocalGamePtr newer = NewGame();
    SavedSPE::SaveGame(*newer);

    const auto nextRun = [&] {
        Relaunch();
        SignInAda();
        SPEManager::Init(Stack);
    };
    nextRun();
    Server.Take(Message::RecordSPEAsync).Disconnect();
    nextRun();
    const auto retry = Server.Take(Message::RecordSPEAsync);
    EXPECT_EQ(std::get<4>(retry.Arguments), won->GameTokenOpt);
    retry.Answer(RecordSPEReturn());
    nextRun();

    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_EQ(OnDevice().WinCount, 1);
    EXPECT_EQ(SavedSPE::GetAllSavedGames().size(), 1u);
    EXPECT_TRUE(SavedSPE::TryGetSaveFromGame(*newer));
}

TEST_F(LevelResultsTest, AWinIsKeptWhenTheApplicationClosesBeforeItsEndIsShown) {
    SavedSPE::SaveGame(*FinishedGame());
    for (int run = 0; run < 2; ++run) {
        Relaunch();
        SPEManager::Init(Stack);
        EXPECT_EQ(OnDevice().WinCount, 1);
        EXPECT_EQ(OnDevice().WonInTurns, 9);
    }
}

TEST_F(LevelResultsTest, ARefusalForGoodSettlesTheWinInItsWinnersBucket) {
    SignInAda();
    const LocalGamePtr game = End(FinishedGame());
    SignIn::DoSignOut();
    Server.Take(Message::RecordSPEAsync).Fail(ErrorTypes::CannotRecordSPEForYourOwnLevel);

    EXPECT_EQ(Outcomes.at(0).Result, SaveToProfileResult::NotSavableLevel);
    EXPECT_THAT(Storage.Buckets["SignedOut"], IsEmpty());
    SignInAs(kAda.GetValue());
    EXPECT_EQ(SavedSPE::TryGetSaveFromGame(*game)->RecordedWin, true);
}

TEST_F(LevelResultsTest, AGameThatIsNoLevelEndsWhateverTheServerSays) {
    const LocalGamePtr game = FinishedGame();
    const auto settings = std::make_shared<GameSettings>(game->Settings());
    settings->TemplateIDUsed.reset();
    game->Game.LinkSettings(settings);
    End(game);
    Server.Take(Message::GetEndGameWindowDataSPEAsync).Disconnect();
    EXPECT_EQ(Outcomes.at(0).Result, SaveToProfileResult::NotSavableLevel);
    EXPECT_FALSE(LocalResultsVM::UnauthPlayerHasAnythingSaved());
}

struct LevelSkipping : LevelResultsTest {
    static constexpr int kMinute = 60'000;
    bool Idle = false;

    LevelSkipping() {
        TimeSpentTracker::Init(
            [] {
                return HashSet<TemplateIDType>{kFirst, TemplateIDType(999)};
            },
            [this] { return Idle; });
    }

    void Tick(int minutes) {
        for (; minutes > 0; --minutes) {
            TimeSpentTracker::Tick();
            Advance(kMinute);
        }
    }

    void Attempt(int times) {
        SPEManager::PathSPEData(Stack,
                                [&](SPEData& data) { data.GetOrCreateLevelResults(kFirst).AttemptCount += times; });
    }

    bool IsOffered() {
        bool wentOn = false;
        SPESkipVM::CheckForSkipLevel(Stack, kFirst, [&] { wentOn = true; });
        return !wentOn;
    }
};

TEST_F(LevelSkipping, OnlyActiveTimeOnThePathCountsAndOnlyForItsPlayer) {
    Storage.Buckets["SignedOut"]["TimeSpentTracker"] = "junk;50=1000,5;50=7";
    Tick(3);
    Idle = true;
    Tick(10);
    Idle = false;
    Tick(2);
    SignInAs(6);
    Tick(2);
    EXPECT_EQ(Storage.Buckets["SignedOut"]["TimeSpentTracker"], StoredValue("50=181000.5"));
    EXPECT_EQ(Storage.Buckets["Player_6"]["TimeSpentTracker"], StoredValue("50=60000"));
}

TEST_F(LevelSkipping, IsOfferedAfterThreeAttemptsAndTwentyMinutesAndStartsTheNextLevel) {
    Attempt(3);
    Tick(20);
    EXPECT_FALSE(IsOffered());
    Tick(1);
    Attempt(-1);
    EXPECT_FALSE(IsOffered());
    Attempt(1);
    EXPECT_TRUE(IsOffered());
    Prompts.clear();
    Tick(4);
    EXPECT_FALSE(IsOffered());
    Tick(1);
    ASSERT_TRUE(IsOffered());

    Choose("Yes, I've had enough");
    Advance(1);
    EXPECT_TRUE(OnDevice().Skipped);
    ASSERT_TRUE(Game);
    EXPECT_EQ(Game->Settings().TemplateIDUsed, kSecond);
}

TEST_F(LevelSkipping, ALevelThatTheServerKnowsAsWonIsCountedAsWon) {
    SignInAda();
    SPESkipVM::SkipLevel(Stack, kFirst, [] {});
    Server.Take(Message::SkipLevelAsync).Fail(ErrorTypes::CannotSkipWonLevel);
    EXPECT_TRUE(OnDevice().Won());
    EXPECT_FALSE(OnDevice().Skipped);
}

}  // namespace
}  // namespace quorvel::test
