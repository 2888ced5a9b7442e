#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_store/stored_level.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> Entries(const Store::PresentList& list) {
    std::vector<std::string> out;
    for (const Store::PresentIndex& entry : list) {
        out.push_back(fmt::format("{}={}", entry.Index, entry.LevelID ? fmt::format("{}", *entry.LevelID) : "null"));
    }
    return out;
}

class IdleStore : public testing::Test, public FakeClient {
protected:
    IdleStore() {
        KelvDamagedFiles::Reset();
        Store::Reset();
        KelvPlayerVM::Reset();
        SignInAs(1);
        KelvPlayerVM::Create();
    }
    ~IdleStore() override {
        Store::Reset();
        KelvPlayerVM::Reset();
    }

    /// A level on a map that the device holds, started and stored at the index.
    static std::shared_ptr<KelvSession> StartLevel(int levelID, int slot) { return StartStoredLevel(levelID, slot); }

    /// Starts the program again, signed in as before: only what was stored is left.
    void Quit() {
        Restart();
        Store::Reset();
        KelvPlayerVM::Reset();
        SignInAs(1);
    }

    LocalStorageVM::Bucket Bucket() { return LocalStorageVM::PlayerSpecificBucket(); }
    /// What the player is told of the files set aside, asked for twice and said once.
    std::string ToldOnce() {
        KelvDamagedFiles::Tell(Stack);
        KelvDamagedFiles::Tell(Stack);
        EXPECT_EQ(Popups.size(), 1u);
        return Popups.empty() ? std::string() : Popups.front();
    }

    struct Loaded {
        std::shared_ptr<KelvSession> Session;
        std::optional<std::string> Failure;
    };
    Loaded Load(int index) {
        Loaded loaded;
        Store::Load(
            Stack, index, [&](std::shared_ptr<KelvSession> s) { loaded.Session = std::move(s); },
            [&](const std::string& reason) { loaded.Failure = reason; });
        Advance();
        return loaded;
    }
};

TEST(IdlePresentIndexes, ReadEveryStoredFormAndWriteTheCompactOne) {
    struct Case {
        std::string Raw;
        std::vector<std::string> Expected;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"3":12,"0":-1})", {"3=12", "0=null"}},
             {"0,2,,2", {"0=null", "2=null"}},
             {"[1,2]", {"0=null"}},
             {"7", {"0=null"}},
             {"{}", {}},
         }) {
        EXPECT_EQ(Entries(Store::ParsePresentIndexes(c.Raw)), c.Expected) << c.Raw;
    }
    EXPECT_EQ(Store::PresentIndexesText({{3, KelvLevelIDType(12)}, {0, std::nullopt}}), R"({"3":12,"0":-1})");
    EXPECT_EQ(Store::PresentIndexesText({}), "{}");
}

TEST_F(IdleStore, AStartedSessionIsListedStoredAndLoadedBackWithItsLevelAndMap) {
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
    EXPECT_FALSE(Bucket()->ValueExists("KelvPresentIndexes"));
    const auto session = StartLevel(4, 0);
    session->SP().Money = 37;
    StartLevel(6, 2);
    StartLevel(5, 0);  // the same slot again moves to the end
    EXPECT_THAT(Entries(Store::PresentIndexes()), ElementsAre("2=6", "0=5"));
    EXPECT_EQ(Bucket()->Get<std::string>("KelvPresentIndexes"), R"({"2":6,"0":5})");

    Quit();
    const Loaded loaded = Load(2);
    ASSERT_TRUE(loaded.Session);
    EXPECT_FALSE(loaded.Failure);
    EXPECT_EQ(loaded.Session->LevelID, KelvLevelIDType(6));
    EXPECT_TRUE(loaded.Session->MapPtr());
    EXPECT_THAT(Waits, IsEmpty());
}

TEST_F(IdleStore, ACorruptedLevelInProgressIsDroppedAloneAndTheOtherResumes) {
    StartLevel(4, 0);
    StartLevel(6, 1);
    StartLevel(7, 2);
    Quit();
    Bucket()->SetValue(Store::SessionKey(1), std::string("not a saved session"));
    Bucket()->SetValue(Store::LevelKey(2), std::string("<l broken"));

    for (const int broken : {1, 2}) {
        const Loaded loaded = Load(broken);
        EXPECT_FALSE(loaded.Session) << broken;
        EXPECT_TRUE(loaded.Failure) << broken;
        EXPECT_FALSE(Bucket()->ValueExists(Store::SessionKey(broken)));
        EXPECT_FALSE(Bucket()->ValueExists(Store::LevelKey(broken)));
        EXPECT_TRUE(Bucket()->ValueExists(KelvDamagedFiles::SetAsideKey(Store::SessionKey(broken)))) << "set aside";
        EXPECT_TRUE(Bucket()->ValueExists(KelvDamagedFiles::SetAsideKey(Store::LevelKey(broken))));
    }
    EXPECT_EQ(Bucket()->Get<std::string>(KelvDamagedFiles::SetAsideKey(Store::SessionKey(1))), "not a saved session");
    EXPECT_THAT(KelvDamagedFiles::Message(),
                testing::StartsWith("2 of your Idle levels in progress could not be read"));
    EXPECT_THAT(Waits, IsEmpty());
    EXPECT_THAT(Entries(Store::PresentIndexes()), ElementsAre("0=4"));

    const Loaded other = Load(0);
    ASSERT_TRUE(other.Session);
    EXPECT_EQ(other.Session->LevelID, KelvLevelIDType(4));
}

TEST_F(IdleStore, AListedSlotThatLostAValueIsLeftOutAndTheRestStayListed) {
    StartLevel(4, 0);
    StartLevel(6, 1);
    StartLevel(7, 2);
    Bucket()->DeleteValue(Store::LevelKey(1));
    Store::Reset();
    EXPECT_THAT(Entries(Store::PresentIndexes()), ElementsAre("0=4", "2=7"));
    EXPECT_THAT(Store::SessionsDebugString(), HasSubstr("index1 sessionExists=True levelExists=False"));
}

TEST_F(IdleStore, OnlyTheHeldSessionIsSavedUnlessTheCallerSavesFromOutside) {
    const auto held = StartLevel(4, 0);
    EXPECT_EQ(Store::TryLoadSessionOnly(0), held);
    const std::string stored = *Bucket()->Get<std::string>(Store::SessionKey(0));
    std::shared_ptr<KelvSession> copy = KelvSessionSerialization::Deserialize(stored, PlayerIDType(1), false);
    copy->SP().Money = 99;

    Store::SaveIfDirty(held, 0, "Test", false);
    EXPECT_EQ(Bucket()->Get<std::string>(Store::SessionKey(0)), stored) << "not dirty: nothing is written";
    Store::SetIsDirty(true);
    Store::SaveIfDirty(copy, 0, "Test", false);
    EXPECT_EQ(Bucket()->Get<std::string>(Store::SessionKey(0)), stored) << "not the held session";
    EXPECT_TRUE(Store::IsDirty());
    Store::SaveIfDirty(copy, 0, "Test", true);
    EXPECT_EQ(Bucket()->Get<std::string>(Store::SessionKey(0)), KelvSessionSerialization::Serialize(*copy));
    EXPECT_FALSE(Store::IsDirty());

    Store::SetIsDirty(true);
    EXPECT_THAT(
        [&] { Store::SaveIfDirty(copy, 3, "Test", true); },
        testing::ThrowsMessage<std::runtime_error>(testing::StartsWith("_levelIDs does not contain 3 levelID=4 ")))
        << "slot 3 is not listed";
    copy->LevelID = KelvLevelIDType(8);
    EXPECT_THAT([&] { Store::SessionResumed(copy, 0); }, testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(
                                                             "_levelIDs mismatch, index=0 levelID=8 compare=4 ")));
}

TEST_F(IdleStore, TheActiveIndexZeroIsTheMissingKey) {
    EXPECT_EQ(Store::ActiveIndex(), 0);
    Store::SetActiveIndex(3);
    EXPECT_EQ(Bucket()->Get<std::int32_t>("KelvActiveIndex"), 3);
    Store::SetActiveIndex(0);
    EXPECT_FALSE(Bucket()->ValueExists("KelvActiveIndex"));
}

TEST_F(IdleStore, AnotherSignInSeesItsOwnBucket) {
    StartLevel(4, 0);
    Store::SetActiveIndex(2);
    SignInAs(2, "Bo");
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
    EXPECT_EQ(Store::ActiveIndex(), 0);
    EXPECT_THAT(Store::AllInMemory(), IsEmpty());
    EXPECT_FALSE(KelvPlayerVM::Exists());
    SignInAs(1);
    EXPECT_THAT(Entries(Store::PresentIndexes()), ElementsAre("0=4"));
}

TEST_F(IdleStore, DeleteAllLeavesTheActiveIndexAndUnlistedSlots) {
    StartLevel(4, 0);
    StartLevel(6, 1);
    Store::SetActiveIndex(1);
    Bucket()->SetValue(Store::SessionKey(5), std::string("stray"));
    Store::DeleteAll();
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
    EXPECT_FALSE(Bucket()->ValueExists(Store::SessionKey(0)));
    EXPECT_TRUE(Bucket()->ValueExists(Store::SessionKey(5)));
    EXPECT_EQ(Bucket()->Get<std::string>("KelvPresentIndexes"), "{}");
    EXPECT_EQ(Store::ActiveIndex(), 1);
}

TEST_F(IdleStore, ThePlayerIsStoredAndAStoredPlayerOfAnotherAccountIsSetAsideWithAWord) {
    KelvPlayerVM::Current().AvailableAP = 12;
    KelvPlayerVM::Save("Test", false);
    KelvPlayerVM::Reset();
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 12);
    EXPECT_EQ(KelvPlayerVM::PlayerDebugString(), "Player 1 ap=0");

    auto stranger = KelvPlayer::Create(PlayerIDType(9));
    stranger->AvailableAP = 77;
    const std::string strangers = KelvPlayerSerialization::Serialize(*stranger);
    Bucket()->SetValue("KelvPlayer", strangers);
    KelvPlayerVM::Reset();
    KelvDamagedFiles::Reset();
    EXPECT_FALSE(KelvPlayerVM::Exists());
    EXPECT_FALSE(Bucket()->ValueExists("KelvPlayer"));
    EXPECT_EQ(KelvPlayerVM::PlayerDebugString(), "No PlayerKey");
    EXPECT_THROW(KelvPlayerVM::Current(), std::exception);
    // The other account's progress was deleted without a word.
    EXPECT_EQ(Bucket()->Get<std::string>("OtherAccount_KelvPlayer"), strangers) << "kept whole";
    EXPECT_FALSE(Bucket()->ValueExists("Damaged_KelvPlayer"));
    EXPECT_EQ(ToldOnce(),
              "The Idle progress on this device belonged to another account. It was set aside untouched, and your "
              "own progress is brought from your account.");

    // The player's own progress made afresh is stored beside the copy kept, which it does not replace.
    KelvPlayerVM::Create();
    EXPECT_TRUE(Bucket()->ValueExists("KelvPlayer"));
    EXPECT_EQ(Bucket()->Get<std::string>("OtherAccount_KelvPlayer"), strangers);
}

// A level plays the player that it was attached to: one that the store lets go of, to read it again or for the
// server's copy, stays alive for whatever still plays it.
TEST_F(IdleStore, APlayerLetGoOfStaysAliveForWhatStillPlaysIt) {
    KelvPlayer& played = KelvPlayerVM::Current();
    played.AvailableAP = 3;
    KelvPlayerVM::Save("Test", true);
    played.AvailableAP = 40;
    KelvPlayerVM::Reset();
    const KelvPlayer& reread = KelvPlayerVM::Current();
    EXPECT_NE(&reread, &played) << "read again, not the one let go of";
    EXPECT_EQ(reread.AvailableAP, 3);
    KelvPlayerVM::LoadFromServer(KelvPlayer::Create(PlayerIDType(1)));
    EXPECT_NE(&KelvPlayerVM::Current(), &reread);
    EXPECT_EQ(played.AvailableAP, 40) << "the one let go of is still whole";
    EXPECT_EQ(reread.AvailableAP, 3);
}

// The reader names the document and the attribute; the player and a support request learn which file it was.
TEST_F(IdleStore, ASessionWithADamagedNumberIsKeptAndNamedByItsFileAndAttribute) {
    StartLevel(4, 0);
    StartLevel(6, 1);
    Quit();
    std::string text = *Bucket()->Get<std::string>(Store::SessionKey(1));
    const std::size_t money = text.find(" Money=\"");
    ASSERT_NE(money, std::string::npos);
    text.replace(money, text.find('"', money + 8) + 1 - money, " Money=\"5442.348abc\"");
    Bucket()->SetValue(Store::SessionKey(1), text);

    const Loaded loaded = Load(1);
    EXPECT_FALSE(loaded.Session);
    ASSERT_TRUE(loaded.Failure);
    EXPECT_THAT(*loaded.Failure, HasSubstr("KelvSession_1 and KelvLevel_1: "));
    EXPECT_THAT(*loaded.Failure, HasSubstr("attribute Money"));
    EXPECT_EQ(Bucket()->Get<std::string>(KelvDamagedFiles::SetAsideKey(Store::SessionKey(1))), text) << "kept whole";
    const std::string told = ToldOnce();
    EXPECT_THAT(told, testing::StartsWith("One of your Idle levels in progress could not be read"));
    EXPECT_THAT(told, HasSubstr("Kept on this device with \"Damaged_\" before its name, for a support request:\n"
                                "KelvSession_1, KelvLevel_1: The session holds no number in the attribute Money of <"));
    EXPECT_THAT(told, HasSubstr(": \"5442.348abc\""));
    ASSERT_TRUE(Load(0).Session) << "the other level is untouched";
}

TEST_F(IdleStore, ADamagedPlayerIsSetAsideWhereverItIsReadAndThePlayerIsToldOnce) {
    for (const StoredValue& damaged :
         std::vector<StoredValue>{std::string("<h AvailableAP=\"12\""), std::int32_t{7}, std::string("<x/>")}) {
        Bucket()->SetValue("KelvPlayer", damaged);
        KelvPlayerVM::Reset();
        KelvDamagedFiles::Reset();
        EXPECT_EQ(KelvPlayerVM::CurrentOrNull(), nullptr);
        EXPECT_FALSE(Bucket()->ValueExists("KelvPlayer"));
        EXPECT_EQ(Bucket()->GetValueSync("Damaged_KelvPlayer"), damaged) << "kept, in place of any before it";
        EXPECT_TRUE(KelvDamagedFiles::PlayerSetAside());
        EXPECT_FALSE(KelvPlayerVM::Exists()) << "and nothing is left to read again";
    }
    EXPECT_THAT(ToldOnce(),
                testing::StartsWith("Your Idle progress on this device could not be read: its file is damaged. It was "
                                    "set aside, and your progress is brought back from your account.\n\nKept on this "
                                    "device with \"Damaged_\" before its name, for a support request:\nKelvPlayer: "));

    // Signing up takes the signed-out progress into the account; a damaged one stays behind, and the sign-up works.
    SignIn::DoSignOut();
    LocalStorageVM::SignedOutPlayerBucket()->SetValue("KelvPlayer", std::string("<h"));
    SignInAs(5, "Cy");
    Store::PostSignUp(*LocalStorageVM::SignedOutPlayerBucket());
    EXPECT_TRUE(LocalStorageVM::SignedOutPlayerBucket()->ValueExists("Damaged_KelvPlayer"));
    EXPECT_FALSE(Bucket()->ValueExists("KelvPlayer"));
}

// Signed out, the message promised a start from the beginning while the levels in progress went on.
TEST_F(IdleStore, ADamagedPlayerSignedOutIsToldWhetherItsLevelsInProgressGoOn) {
    SignIn::DoSignOut();
    Store::Reset();
    KelvPlayerVM::Reset();
    KelvPlayerVM::Create();
    StartLevel(4, 0);
    Bucket()->SetValue("KelvPlayer", std::string("<h"));
    KelvPlayerVM::Reset();
    EXPECT_EQ(KelvPlayerVM::CurrentOrNull(), nullptr);
    EXPECT_THAT(KelvDamagedFiles::Message(),
                HasSubstr("It was set aside. Your levels in progress go on as you left them, and your advancements "
                          "start again from nothing."));
    Store::Delete(0);
    EXPECT_THAT(KelvDamagedFiles::Message(), HasSubstr("and the Idle mode starts again from the beginning."));
}

TEST_F(IdleStore, APlayerWhoseStoredKindIsDamagedIsSetAsideNotStartedOver) {
    // The player's file is whole, but the letter that says what kind of value it holds is damaged.
    const std::string stored = Bucket()->Get<std::string>("KelvPlayer").value();
    Storage.Unreadable[Bucket()->BucketName()].insert("KelvPlayer");
    KelvPlayerVM::Reset();
    EXPECT_EQ(KelvPlayerVM::CurrentOrNull(), nullptr);
    EXPECT_TRUE(KelvDamagedFiles::PlayerSetAside());
    EXPECT_THAT(KelvDamagedFiles::Message(), HasSubstr("could not be read: its file is damaged. It was set aside"));
    EXPECT_TRUE(Bucket()->HoldsUnreadable("Damaged_KelvPlayer")) << "kept as it lay";
    Storage.Unreadable[Bucket()->BucketName()].clear();
    EXPECT_EQ(Bucket()->Get<std::string>("Damaged_KelvPlayer"), stored);
}

TEST_F(IdleStore, ASessionThatDoesNotFitItsMapIsSetAsideWhenItIsOpened) {
    const auto session = StartLevel(4, 0);
    std::string text = *Bucket()->Get<std::string>(Store::SessionKey(0));
    const std::size_t owned = text.find("TerritoriesOwned=\"");
    ASSERT_NE(owned, std::string::npos);
    text.insert(owned + 18, "999,");
    Bucket()->SetValue(Store::SessionKey(0), text);
    Quit();
    const Loaded loaded = Load(0);
    EXPECT_FALSE(loaded.Session);
    ASSERT_TRUE(loaded.Failure);
    EXPECT_THAT(*loaded.Failure, HasSubstr("territory 999"));
    EXPECT_TRUE(Bucket()->ValueExists(KelvDamagedFiles::SetAsideKey(Store::SessionKey(0))));
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
    EXPECT_THAT(Waits, IsEmpty());
}

/// A session of the level with that ID, started `daysAgo` before now, not stored.
std::unique_ptr<KelvSession> SessionOfLevel(int levelID, double daysAgo = 0) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.ID(levelID).Revision(1).Start(1);
    auto session = builder.Build().Start(KelvPlayerVM::Current());
    session->StartDate = ServerTime(true, TimeZk::UtcNow() - TimeSpan::FromDays(daysAgo));
    return session;
}

TEST_F(IdleStore, AOneTimeLevelRewardIsGivenOnTheFirstWinOnly) {
    EXPECT_EQ(KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(10022)),
              "You received a permanent 4th artifact slot for active artifacts!");
    EXPECT_TRUE(KelvPlayerVM::Current().Artifact4());
    EXPECT_EQ(KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(10022)), std::nullopt);
    KelvPlayerVM::Reset();
    EXPECT_TRUE(KelvPlayerVM::Current().Artifact4()) << "stored";
}

TEST_F(IdleStore, TheTripleStrikeRewardNeverEquipsASecondOfItsKind) {
    KelvPlayer& player = KelvPlayerVM::Current();
    player.CreateAndGrantArtifact(KelvArtifactRarity::Common, KelvArtifactID::Active_TripleStrike);
    EXPECT_EQ(KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(10012)), "You received an Epic Triple Strike artifact!");
    const auto count = [](const auto& list) {
        return std::ranges::count_if(list, [](const auto& a) { return a->ID == KelvArtifactID::Active_TripleStrike; });
    };
    EXPECT_EQ(count(player.EquippedArtifacts), 1);
    ASSERT_EQ(count(player.UnequippedArtifacts), 1);
    EXPECT_EQ(player.UnequippedArtifacts.back()->Rarity, KelvArtifactRarity::Epic);

    // With no triple strike equipped the reward takes a free slot, and is of that kind from the start.
    Bucket()->DeleteValue("KelvPlayer");
    KelvPlayerVM::Reset();
    KelvPlayerVM::Create();
    KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(10012));
    EXPECT_EQ(count(KelvPlayerVM::Current().EquippedArtifacts), 1);
}

TEST_F(IdleStore, TheOreRewardNeedsTheLevelWonWithinItsDays) {
    const auto& [days, ore] = KelvLevelInfo::LevelOreReward().at(KelvLevelIDType(6));
    const std::string key = KelvLevelInfo::LevelOreRewardString(ore);
    EXPECT_EQ(KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(6, days + 1.0 / 1440)), std::nullopt) << "a minute late";
    EXPECT_FALSE(KelvPlayerVM::Current().HasReward(key));
    const std::optional<std::string> message = KelvPlayerVM::NotifyLevelWon(*SessionOfLevel(6, days));
    ASSERT_TRUE(message);
    EXPECT_THAT(*message, testing::StartsWith("For completing the level in less than 1 day"));
    EXPECT_THAT(*message, testing::EndsWith("% boost to " + KelvResource::Get(ore).Name + " production!"));
    EXPECT_TRUE(KelvPlayerVM::Current().HasReward(key));
}

TEST_F(IdleStore, AChallengeLevelPaysOnceAndSkippingNeverTakesTheLastLevel) {
    EXPECT_TRUE(KelvPlayerVM::DefeatedChallengeLevel(KelvChallengeLevelIDType(3)));
    EXPECT_FALSE(KelvPlayerVM::DefeatedChallengeLevel(KelvChallengeLevelIDType(3)));
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 100);

    KelvPlayer& player = KelvPlayerVM::Current();
    const auto path = KelvLevelInfo::Path(false);
    player.HighestLevelWon = path[path.size() - 4].ID;
    const std::optional<KelvLevelIDType> unlocked = KelvPlayerVM::SkipHighestLevel(5);
    EXPECT_EQ(unlocked, player.HighestLevelUnlocked());
    EXPECT_EQ(player.HighestLevelWon, path[path.size() - 2].ID);
    EXPECT_EQ(KelvPlayerVM::SkipHighestLevel(5), std::nullopt);
    EXPECT_EQ(KelvPlayerVM::SkipHighestLevel(0), std::nullopt);
}

TEST_F(IdleStore, SigningUpGivesTheSignedOutProgressAndEveryHeldSessionToTheNewAccount) {
    SignIn::DoSignOut();
    KelvPlayerVM::Create();
    EXPECT_EQ(Store::LocalResultsForMigrate().has_value(), true);
    const auto held = StartLevel(4, 0);
    ASSERT_FALSE(held->PlayerID);
    const std::optional<Bytes> packed = Store::LocalResultsForMigrate();
    ASSERT_TRUE(packed);
    const auto results = nlohmann::ordered_json::parse(CompressionUtility::DecompressString(*packed));
    EXPECT_EQ(results["Sessions"].size(), 1u);
    EXPECT_TRUE(results["KelvPlayer"].is_string());

    SignInAs(5, "Cy");
    EXPECT_EQ(Store::LocalResultsForMigrate(), std::nullopt) << "signed in";
    std::vector<KelvSessionIDTypeNew> reassigned;
    Store::PostSignUp(*LocalStorageVM::SignedOutPlayerBucket(),
                      [&](KelvSession& session) { reassigned.push_back(session.ID); });
    EXPECT_THAT(reassigned, ElementsAre(held->ID)) << "held in memory, though no screen shows it";
    EXPECT_EQ(held->PlayerID, PlayerIDType(5));
    EXPECT_EQ(Store::AllInMemory().size(), 1u);
    Store::SetIsDirty(true);
    Store::SaveIfDirty(held, 0, "Test", false);
    EXPECT_FALSE(Store::IsDirty());
    EXPECT_EQ(KelvPlayerVM::Current().PlayerID, PlayerIDType(5));
    EXPECT_FALSE(LocalStorageVM::SignedOutPlayerBucket()->ValueExists("KelvPlayer"));
    EXPECT_FALSE(LocalStorageVM::SignedOutPlayerBucket()->ValueExists(Store::SessionKey(0)));

    Quit();  // signs in as player 1 again
    SignInAs(5, "Cy");
    const Loaded loaded = Load(0);
    ASSERT_TRUE(loaded.Session);
    EXPECT_EQ(loaded.Session->PlayerID, PlayerIDType(5));
}

class IdleAscend : public IdleStore {
protected:
    IdleAscend() {
        KelvPlayerVM::SetAscendScreens({.Abandon =
                                            [this](StackRef, const std::string& header, std::shared_ptr<KelvSession>,
                                                   bool evenIfNoneCaptured, std::function<void()> ok) {
                                                // The dialog pays the partial AP, so even a level only just begun must
                                                // be shown it.
                                                EXPECT_TRUE(evenIfNoneCaptured) << header;
                                                Abandoned.push_back(header);
                                                ok();
                                                return true;
                                            },
                                        .Animation = [this](StackRef) { ++Animations; }});
    }
    ~IdleAscend() override { KelvPlayerVM::SetAscendScreens({}); }

    void PromptAndChoose(const std::string& button) {
        KelvPlayerVM::PromptForAscend(
            Stack, [this] { ++Continued; }, std::nullopt);
        ASSERT_EQ(Prompts.size(), 1u);
        Choose(button);
        Advance();
    }

    std::vector<std::string> Abandoned;
    int Animations = 0;
    int Continued = 0;
};

TEST_F(IdleAscend, TooLittleAPIsRefusedBeforeAnyLevelIsAbandoned) {
    StartLevel(4, 0);
    KelvPlayerVM::Current().AvailableAP = 50;
    PromptAndChoose("Ascend!");
    EXPECT_THAT(Abandoned, IsEmpty());
    EXPECT_THAT(Entries(Store::PresentIndexes()), ElementsAre("0=4"));
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_THAT(Popups[0], HasSubstr("You only have 50"));
    EXPECT_THAT(Popups[0], HasSubstr(" AP, which is short of the 100 AP that it costs to ascend."));
    EXPECT_EQ(Continued, 0);
}

TEST_F(IdleAscend, AscendingAbandonsTheLevelsInProgressThenAscends) {
    StartLevel(4, 0);
    StartLevel(6, 1);
    KelvPlayerVM::Current().AvailableAP = 120;
    KelvPlayerVM::PromptForAscend(
        Stack, [this] { ++Continued; }, std::nullopt);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_THAT(Prompts.front().Message,
                testing::EndsWith(" This will also abort the 2 levels you have in progress.  "
                                  "You will receive partial AP for them based on your progress."));
    Choose("Not Now");
    Advance();
    EXPECT_EQ(Continued, 0);

    PromptAndChoose("Ascend!");
    EXPECT_THAT(Abandoned,
                ElementsAre("You must abandon this level to ascend", "You must abandon this level to ascend"));
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 20);
    EXPECT_EQ(Animations, 1);
    EXPECT_EQ(Continued, 1);
}

}  // namespace
}  // namespace quorvel::test
