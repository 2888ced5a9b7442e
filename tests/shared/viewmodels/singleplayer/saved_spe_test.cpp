#include "shared/viewmodels/singleplayer/saved_spe.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "tests/shared/viewmodels/singleplayer/level_fixture.hpp"

namespace quorvel::test {
namespace {

using namespace SavedSPE;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

struct SavedGames : LevelFixture {
    std::vector<std::string> KeysOf(const std::string& bucket) {
        return SharedUtility::ToVector(Keys(Storage.Buckets[bucket]));
    }

    /// The ids of the saved games, each checked to have its own body.
    std::vector<GameIDType> WholeSaves() const {
        return SharedUtility::Select(GetAllSavedGames(), [&](const SavedSPEGame& save) {
            EXPECT_EQ(save.LoadGame(Map).Game.ID, save.Header.GameID);
            return save.Header.GameID;
        });
    }

    /// False when the device failed before it was done.
    bool FailingAfter(int changes, const Action& action) {
        Storage.ChangesUntilFailure = changes;
        bool done = false;
        try {
            action();
            done = true;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr("No space left"));
        }
        Storage.ChangesUntilFailure.reset();
        return done;
    }
};

TEST_F(SavedGames, KeepsOneGameOfEachLevelAndOneCustomGame) {
    const LocalGamePtr earlier = NewGame();
    const LocalGamePtr later = NewGame();
    const LocalGamePtr custom = NewGame();
    custom->IsCustomGame = true;
    for (const LocalGamePtr& game : {earlier, later, custom}) {
        SaveGame(*game);
    }

    EXPECT_THAT(KeysOf("SignedOut"),
                UnorderedElementsAre("SavedGame_50_b", "SavedGame_50_h", "SavedGame_custom_b", "SavedGame_custom_h"));
    EXPECT_FALSE(TryGetSaveFromGame(*earlier));
    EXPECT_TRUE(TryGetSaveFromGame(*later));
    EXPECT_EQ(TryGetSaveByTemplateID(std::nullopt).value().Header.GameID, custom->Game.ID);
}

TEST_F(SavedGames, ASavesFilesAreWrittenWhileTheFrameIsDrawnOrByAnyEarlierLookAtTheSaves) {
    std::vector<Action> whileDrawing;
    ThreadingVM::InitWhileDrawing([&](Action action) { whileDrawing.push_back(std::move(action)); });
    const auto drawFrame = [&] {
        for (const Action& work : std::exchange(whileDrawing, {})) {
            work();
        }
    };
    const LocalGamePtr first = NewGame();
    const LocalGamePtr second = NewGame();

    SaveGame(*first);
    EXPECT_THAT(KeysOf("SignedOut"), IsEmpty());
    drawFrame();
    EXPECT_THAT(KeysOf("SignedOut"), UnorderedElementsAre("SavedGame_50_b", "SavedGame_50_h"));

    first->Game.NumberOfTurns = 3;
    SaveGame(*first);
    EXPECT_EQ(TryGetSaveFromGame(*first).value().Header.NumberOfTurns, 3);

    // Of two saves before a frame, the later one is the one kept.
    first->Game.NumberOfTurns = 4;
    SaveGame(*first);
    SaveGame(*second);
    drawFrame();
    Relaunch();
    EXPECT_THAT(WholeSaves(), ElementsAre(second->Game.ID));
}

TEST_F(SavedGames, TwoSavesInARowCutShortAtAnyWriteLeaveAWholeGame) {
    constexpr int kMostChanges = 5;
    const LocalGamePtr games[] = {NewGame(), NewGame(), NewGame()};
    HashSet<GameIDType> survivors;
    for (const bool hasEarlierSave : {true, false}) {
        for (int cuts = 0; cuts < (kMostChanges + 1) * (kMostChanges + 1); ++cuts) {
            SCOPED_TRACE(cuts);
            Storage.Buckets["SignedOut"].clear();
            if (hasEarlierSave) {
                SaveGame(*games[0]);
            }
            for (const auto& [game, changes] :
                 {std::pair(games[1], cuts / (kMostChanges + 1)), std::pair(games[2], cuts % (kMostChanges + 1))}) {
                const std::vector<GameIDType> before = WholeSaves();
                const bool done = FailingAfter(changes, [&game = game] { SaveGame(*game); });
                ASSERT_TRUE(done || changes < kMostChanges);
                Relaunch();

                const std::vector<GameIDType> after = WholeSaves();
                ASSERT_TRUE(after == std::vector{game->Game.ID} || (!done && after == before));
                survivors.insert(after.begin(), after.end());
            }
        }
    }
    EXPECT_EQ(survivors.size(), 3u);
}

TEST_F(SavedGames, SigningInBringsSavesAlongWithoutLosingAnUnrecordedWinWhereverItIsCutShort) {
    bool done = false;
    for (int changes = 0; !done; ++changes) {
        SCOPED_TRACE(changes);
        Storage.Buckets.clear();
        SignInAs(5);
        const LocalGamePtr won = FinishedGame();
        SaveGame(*won);
        Relaunch();
        const LocalGamePtr begun = NewGame();
        SaveGame(*begun);

        SignInAs(5);
        done = FailingAfter(changes, GetAllSavedGames);
        Relaunch();
        SignInAs(5);
        EXPECT_THAT(WholeSaves(), testing::IsSupersetOf({won->Game.ID, begun->Game.ID}));
        EXPECT_TRUE(TryGetSaveFromGame(*begun));
        EXPECT_FALSE(Storage.Buckets["SignedOut"].contains("SavedGame_50_b"));
    }
}

TEST_F(SavedGames, OnlyASignedInPlayersUnrecordedWinIsSetAside) {
    SaveGame(*FinishedGame());
    SaveGame(*NewGame());
    EXPECT_EQ(WholeSaves().size(), 1u);

    SignInAs(5);
    const LocalGamePtr recorded = FinishedGame();
    recorded->RecordedWin = true;
    for (const LocalGamePtr& game : {recorded, FinishedGame(GamePlayerState::Eliminated), FinishedGame()}) {
        SaveGame(*game);
        SaveGame(*game);
        EXPECT_THAT(WholeSaves(), ElementsAre(game->Game.ID));
    }
    SaveGame(*NewGame());
    EXPECT_EQ(WholeSaves().size(), 2u);
    EXPECT_THAT(KeysOf("Player_5"), testing::Contains(testing::MatchesRegex("SavedGame_50_pendingWrite_[0-9]+_h")));
}

TEST_F(SavedGames, ADamagedHeaderHidesNoOtherSaveAndCanBeReplaced) {
    for (const StoredValue& damage : {StoredValue("<h ID="), StoredValue("<h/>"), StoredValue(7)}) {
        Storage.Buckets.clear();
        Relaunch();
        const LocalGamePtr sound = NewGame(kSecond);
        SaveGame(*sound);
        for (const char* bucket : {"SignedOut", "Player_5"}) {
            Storage.Buckets[bucket]["SavedGame_50_h"] = damage;
            Storage.Buckets[bucket]["SavedGame_50_b"] = "<h/>";
            Storage.Buckets[bucket]["SavedGame_52_h"] = "a header without a body";
        }
        SignInAs(5);
        EXPECT_THAT(WholeSaves(), ElementsAre(sound->Game.ID));
        EXPECT_THAT(Log, HasSubstr("Ignoring SavedGame_50"));

        SaveGame(*NewGame());
        EXPECT_EQ(WholeSaves().size(), 2u);
    }
}

TEST_F(SavedGames, ASaveOfAnUnknownKindOrASetAsideOneThatCannotBeReadIsToldOnceAndKept) {
    const LocalGamePtr sound = NewGame();
    SaveGame(*sound);
    Storage.Buckets["SignedOut"]["SavedGame_idle_h"] = "<h ID=\"1\"/>";
    Storage.Buckets["SignedOut"]["SavedGame_idle_b"] = "<h/>";
    Storage.Buckets["SignedOut"]["SavedGame_50_pendingWrite_7_h"] = "<h ID=";
    Storage.Buckets["SignedOut"]["SavedGame_50_pendingWrite_7_b"] = "<h/>";
    // A level's own damaged save is told when the level is started, not here.
    Storage.Buckets["SignedOut"]["SavedGame_52_h"] = "<h ID=";
    Storage.Buckets["SignedOut"]["SavedGame_52_b"] = "<h/>";

    Relaunch();
    SPEManager::Init(Stack);
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("2 of your saved games cannot be read")));
    EXPECT_THAT(Log, HasSubstr("Ignoring SavedGame_idle, a saved game of a kind"));
    SPEManager::Init(Stack);
    EXPECT_EQ(Popups.size(), 1u);
    EXPECT_THAT(WholeSaves(), ElementsAre(sound->Game.ID));
    EXPECT_TRUE(Storage.Buckets["SignedOut"].contains("SavedGame_idle_b"));
    EXPECT_TRUE(Storage.Buckets["SignedOut"].contains("SavedGame_50_pendingWrite_7_h"));
}

TEST_F(SavedGames, ADamagedHeaderIsToldBeforeANewGameReplacesIt) {
    const LocalGamePtr game = NewGame();
    game->Game.NumberOfTurns = 2;
    SaveGame(*game);
    Storage.Buckets["SignedOut"]["SavedGame_50_h"] = "<h ID=";
    SPEManager::StartLevel(Stack, kFirst);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_THAT(Prompts.front().Message, HasSubstr("damaged"));
    EXPECT_FALSE(Game);
    Choose("Start a new game");
    Advance(1);
    EXPECT_TRUE(Game);
}

TEST_F(SavedGames, ADamagedBodyIsAMessageAndTheLevelCanBeStartedAfresh) {
    const LocalGamePtr game = NewGame();
    game->Game.NumberOfTurns = 2;
    SaveGame(*game);
    std::get<std::string>(Storage.Buckets["SignedOut"]["SavedGame_50_b"]).resize(500);

    SPEManager::StartLevel(Stack, kFirst);
    Choose("Yes");
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("damaged")));
    EXPECT_FALSE(Game);

    SPEManager::StartLevel(Stack, kFirst);
    Choose("No, start a new game");
    Advance(1);
    EXPECT_TRUE(Game);
}

TEST_F(SavedGames, OnlyAGameWithSomethingToLoseIsOfferedForResuming) {
    bool hasOrders = false;
    SPEVM::Init({.HasOrdersInLocalStorageOpt = [&](GameIDType) { return hasOrders; }});
    const auto offered = [](bool autoDist, int turns, GameState state = GameState::Playing) {
        return SPEManager::WantToResume({.Header = {.NumberOfTurns = turns, .State = state}, .AutoDist = autoDist});
    };
    EXPECT_FALSE(offered(true, 0));
    EXPECT_FALSE(offered(false, -1));
    EXPECT_TRUE(offered(false, 0));
    EXPECT_TRUE(offered(true, 1));
    hasOrders = true;
    EXPECT_TRUE(offered(true, 0));
    EXPECT_FALSE(offered(true, 5, GameState::Finished));
}

}  // namespace
}  // namespace quorvel::test
