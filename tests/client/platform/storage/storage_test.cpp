#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/platform/logging/error_handler.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/local_storage_filesystem.hpp"
#include "client/platform/storage/local_storage_player_prefs.hpp"
#include "client/platform/storage/read_backcompat_storage.hpp"
#include "client/platform/storage/stored_form.hpp"
#include "engine/services/preference_store.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"
#include "tests/client/platform/platform_fixture.hpp"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using LocalStorage::Preferences;
using LocalStorageVM::SharedBucket;
using LocalStorageVM::SignedOutPlayerBucket;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::pair<StoredValue, std::string> kValues[] = {
    {std::string(1000, 'x'), "s"},
    {std::string(1001, 'x'), "z"},
    {Bytes(1000, 7), "a"},
    {Bytes(1001, 7), "y"},
    {-12, "i"},
    {true, "b"},
    {std::int64_t{1} << 40, "l"},
    {0.00001f, "f"},
};

struct Storage : PlatformFixture {
    fs::path File(const std::string& name) const { return Data.Path() / "LSF/Shared" / name; }

    void UsePreferences() {
        WriteFile(LocalStorage::UsePPFlagPath(), "");
        Restart();
    }
};

TEST_F(Storage, BothStoresKeepEveryKindAcrossRuns) {
    for (const bool inPreferences : {false, true}) {
        if (inPreferences) {
            UsePreferences();
        }
        for (const auto& [value, letter] : kValues) {
            SharedBucket()->SetValue("same", value);
            EXPECT_EQ(SharedBucket()->GetValueSync("same"), value);
            SharedBucket()->RenameKey("same", letter);
            EXPECT_EQ(inPreferences ? LocalStoragePlayerPrefs("Shared").RawValue(letter).substr(0, 1)
                                    : ReadFile(File(letter + ".t")),
                      letter);
            SignedOutPlayerBucket()->SetValue(letter, std::string("replaced"));
            LocalStorageVM::MoveBetweenBuckets(*SharedBucket(), letter, *SignedOutPlayerBucket(), letter);
            EXPECT_FALSE(SharedBucket()->ValueExists(letter));
        }
        Restart();
        for (const auto& [value, letter] : kValues) {
            EXPECT_EQ(SignedOutPlayerBucket()->GetValueSync(letter), value);
        }
        EXPECT_EQ(SignedOutPlayerBucket()->EnumerateKeys().size(), std::size(kValues));
        SignedOutPlayerBucket()->Clear();
        EXPECT_THAT(SignedOutPlayerBucket()->EnumerateKeys(), IsEmpty());
        EXPECT_THROW(SharedBucket()->RenameKey("missing", "other"), IOException);
    }
}

TEST_F(Storage, FilesHoldPlainTextAndMalformedOnesAreSetAsideWholeAndOnlyCachesDeleted) {
    SharedBucket()->SetValue("flag", true);
    SharedBucket()->SetValue("small", 0.00001f);
    EXPECT_EQ(ReadFile(File("flag.v")) + " " + ReadFile(File("small.v")), "True 1E-05");

    for (const char* letter : {"i", "b", "l", "f", "z", "y", "q", ""}) {
        WriteFile(File("bad.t"), letter);
        WriteFile(File("bad.v"), "abc");
        EXPECT_EQ(SharedBucket()->GetValueSync("bad"), std::nullopt) << letter;
        EXPECT_FALSE(exists(File("bad.v")) || exists(File("bad.t"))) << letter;
        EXPECT_EQ(ReadFile(File("Damaged_bad.t")) + ReadFile(File("Damaged_bad.v")), std::string(letter) + "abc");
        // What was set aside stays where it is, and is never read as the value of its key.
        EXPECT_EQ(SharedBucket()->GetValueSync("Damaged_bad"), std::nullopt) << letter;
        EXPECT_TRUE(exists(File("Damaged_bad.v"))) << letter;
        EXPECT_FALSE(SharedBucket()->ValueExists("bad")) << letter;
    }
    // Asking only whether it exists sets a value of no kind aside too.
    WriteFile(File("kindless.t"), "w");
    WriteFile(File("kindless.v"), "abc");
    EXPECT_FALSE(SharedBucket()->ValueExists("kindless"));
    EXPECT_EQ(ReadFile(File("Damaged_kindless.t")) + ReadFile(File("Damaged_kindless.v")), "wabc");
    EXPECT_THAT(SetAsideValues::Message(), HasSubstr("could not be read"));
    EXPECT_THAT(SetAsideValues::Message(), HasSubstr("They were set aside"));

    // A cache is downloaded again.
    for (const auto& [bucket, key] :
         {std::pair{SharedBucket(), "MapVision_3_1"}, std::pair{LocalStorageVM::VersionSpecificBucket(), "Level_4"}}) {
        const fs::path file = Data.Path() / "LSF" / bucket->BucketName() / key;
        WriteFile(file.string() + ".t", "z");
        WriteFile(file.string() + ".v", "abc");
        EXPECT_EQ(bucket->GetValueSync(key), std::nullopt) << key;
        EXPECT_FALSE(fs::exists(file.string() + ".v")) << key;
        EXPECT_FALSE(bucket->ValueExists(SetAsideValues::KeyFor(key))) << key;
    }

    // A reader that must not lose a malformed value asks first, and moves it as it lies.
    WriteFile(File("kept.t"), "q");
    WriteFile(File("kept.v"), "abc");
    WriteFile(File("whole.t"), "s");
    WriteFile(File("whole.v"), "abc");
    EXPECT_TRUE(SharedBucket()->HoldsUnreadable("kept"));
    EXPECT_FALSE(SharedBucket()->HoldsUnreadable("whole"));
    EXPECT_FALSE(SharedBucket()->HoldsUnreadable("missing"));
    SharedBucket()->MoveUnreadable("kept", "aside");
    EXPECT_FALSE(exists(File("kept.v")) || exists(File("kept.t")));
    EXPECT_EQ(ReadFile(File("aside.t")) + ReadFile(File("aside.v")), "qabc");

    // Reading a folder fails as a faulty disk would.
    WriteFile(File("unreadable.t"), "s");
    create_directory(File("unreadable.v"));
    EXPECT_EQ(SharedBucket()->GetValueSync("unreadable"), std::nullopt);
    EXPECT_TRUE(SharedBucket()->ValueExists("unreadable"));
}

TEST_F(Storage, ABucketRemembersTheKindOfEachKeyItHasSeenButNotAfterAnotherChangedIt) {
    const LocalStorageVM::Bucket bucket = SharedBucket();
    bucket->SetValue("kept", 42);
    remove(File("kept.t"));
    EXPECT_TRUE(bucket->ValueExists("kept"));
    EXPECT_THAT(Logging::GetBufferLines().back(), testing::EndsWith("ValueExists returning true for kept (typeCache)"));
    EXPECT_EQ(bucket->GetValueSync("kept"), StoredValue(42));
    EXPECT_FALSE(SharedBucket()->ValueExists("kept"));

    // A value that another object wrote in another kind is read in its own, and kept.
    SharedBucket()->SetValue("kept", std::string("abc"));
    EXPECT_EQ(bucket->GetValueSync("kept"), StoredValue(std::string("abc")));
    SharedBucket()->DeleteValue("kept");
    EXPECT_EQ(bucket->GetValueSync("kept"), std::nullopt);
    EXPECT_FALSE(bucket->ValueExists("kept"));

    // A move forgets what both ends remembered, also the kind of the value that it replaced.
    const LocalStorageVM::Bucket destination = SignedOutPlayerBucket();
    destination->SetValue("moved", std::string("old"));
    bucket->SetValue("moved", 7);
    LocalStorageVM::MoveBetweenBuckets(*bucket, "moved", *destination, "moved");
    EXPECT_EQ(destination->GetValueSync("moved"), StoredValue(7));
    EXPECT_FALSE(bucket->ValueExists("moved"));
    destination->RenameKey("moved", "renamed");
    EXPECT_FALSE(destination->ValueExists("moved"));
    remove(Data.Path() / "LSF/SignedOut/renamed.t");
    EXPECT_TRUE(destination->ValueExists("renamed"));
    destination->Clear();
    EXPECT_FALSE(destination->ValueExists("renamed"));
}

TEST_F(Storage, TidiesUpOrphansAndOldVersionsButNothingElse) {
    SharedBucket()->Clear();
    for (const char* name : {"k.t", "x.v", "notes.txt", "MapVision_2_7.v", "../Ver100/a.v", "../Ver208/a.v"}) {
        WriteFile(File(name), "s");
    }
    EXPECT_THAT(SharedBucket()->EnumerateKeys(), IsEmpty());
    LocalStorageVM::VersionSpecificBucket();
    EXPECT_FALSE(exists(File("k.t")) || exists(File("x.v")) || exists(File("../Ver100")));
    EXPECT_TRUE(exists(File("notes.txt")) && exists(File("../Ver208/a.v")));
}

TEST_F(Storage, AKeyCannotLeaveItsBucket) {
    for (const std::string& key : {std::string("../up"), std::string("/root"), std::string("a\\b"), std::string(".."),
                                   std::string("a\0b", 3), std::string()}) {
        EXPECT_THROW(SharedBucket()->SetValue(key, 1), std::invalid_argument);
        EXPECT_THROW(SharedBucket()->GetValueSync(key), std::invalid_argument);
        EXPECT_THROW(LocalStorageFilesystem{key}, std::invalid_argument);
    }
}

TEST_F(Storage, TheNextStartFinishesAChangeOfKind) {
    SharedBucket()->SetValue("key", std::string("old"));
    WriteFile(File("key.i.new"), "42");
    WriteFile(File(".writing-abcdef"), "half");
    Restart();
    EXPECT_EQ(SharedBucket()->Get<int>("key"), 42);
    EXPECT_FALSE(exists(File(".writing-abcdef")));
}

TEST_F(Storage, PreferencesAreForgivingAndMakeRoom) {
    UsePreferences();
    SharedBucket()->SetValue("bytes", Bytes{0x0A, 0xFF});
    EXPECT_EQ(Preferences().GetString("Shared_bytes"), "a|0AFF");
    Advance(500);
    EXPECT_THAT(ReadFile(Data.Path() / "preferences.json"), HasSubstr("a|0AFF"));

    Preferences().SetString("Shared_comma", "f|1,5");
    Preferences().SetString("Shared_corrupt", "nonsense");
    EXPECT_EQ(SharedBucket()->Get<float>("comma"), 1.5f);
    EXPECT_EQ(SharedBucket()->GetValueSync("corrupt"), std::nullopt);
    EXPECT_FALSE(SharedBucket()->ValueExists("corrupt"));
    EXPECT_EQ(Preferences().GetString("Shared_Damaged_corrupt"), "nonsense");

    const std::string tooLarge(engine::PreferenceStore::kDefaultCapacity, 'x');
    SharedBucket()->SetValue("MapDetails_1", 1);
    EXPECT_THROW(SharedBucket()->SetValue("bytes", tooLarge, true), IOException);
    EXPECT_FALSE(SharedBucket()->ValueExists("MapDetails_1"));
    EXPECT_EQ(SharedBucket()->Get<Bytes>("bytes"), (Bytes{0x0A, 0xFF}));
}

TEST_F(Storage, EachStoreLogsTheCompressionOfALongTextUnderItsOwnNameAndThePreferencesNameTheKey) {
    for (const bool inPreferences : {false, true}) {
        if (inPreferences) {
            UsePreferences();
        }
        SharedBucket()->SetValue("long", std::string(1001, 'x'));
        const std::vector<std::string> lines = Logging::GetBufferLines();
        const auto finished = std::ranges::find_if(lines, [](const std::string& line) {
            return line.find("Finished compresssing 1001") != std::string::npos;
        });
        ASSERT_NE(finished, lines.end()) << inPreferences;
        EXPECT_THAT(*finished, HasSubstr(inPreferences ? "LocalStoragePlayerPrefs" : "LocalStorageFilesystem"));
        EXPECT_EQ(finished->ends_with(" debug=long"), inPreferences) << *finished;
        EXPECT_THAT(*(finished - 1), HasSubstr(inPreferences ? "length string debug=long" : "length string"));
    }
}

TEST_F(Storage, MigrationTakesEveryPlayerAndDeletesOnlyWhatItCopied) {
    LocalStorageFilesystem::ClearAll();
    LocalStoragePlayerPrefs("Player_7").SetValue("Score", 9);
    LocalStoragePlayerPrefs("Shared").SetValue("Damaged", 1);
    Preferences().SetString("Shared_Damaged", "i|x");
    Preferences().SetString("Shared_FirstStart", "b|True");
    Preferences().SetString("SavedEmail", "ada@example.com");
    Restart();

    SignInAs(7);
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<int>("Score"), 9);
    EXPECT_EQ(SharedBucket()->Get<bool>("FirstStart"), true);
    EXPECT_FALSE(Preferences().HasKey("Player_7_Score"));
    EXPECT_EQ(Preferences().GetString("Shared_Damaged_Damaged"), "i|x");
    EXPECT_TRUE(Preferences().HasKey("SavedEmail"));
}

TEST_F(Storage, AFailedMigrationFallsBackAndLosesNothing) {
    SharedBucket()->DeleteValue("MigratePP");
    SignedOutPlayerBucket()->SetValue("OnlyInFiles", 1);
    LocalStoragePlayerPrefs("Shared").SetValue("Fine", 2);
    LocalStoragePlayerPrefs("Shared").SetValue("no/file", 3);
    Restart();

    EXPECT_THAT(ReadFile(LocalStorage::UsePPFlagPath()), HasSubstr(" MigrateFailed "));
    EXPECT_EQ(SharedBucket()->Get<int>("Fine"), 2);
    EXPECT_EQ(SharedBucket()->Get<int>("no/file"), 3);
    EXPECT_TRUE(LocalStorageFilesystem("SignedOut").ValueExists("OnlyInFiles"));
}

TEST_F(Storage, TakesOverTheFormerClientsFilesOnce) {
    using namespace ReadBackcompatStorage;
    WriteFile(InternalPath() / "Auth/e.v", "ada@example.com");
    EXPECT_FALSE(MigrateAuthData());
    WriteFile(InternalPath() / "Auth/p.v", AsText(ZkEncoding::Encrypt(kSecret, LocalStorage::Cipher())));
    EXPECT_EQ(MigrateAuthData().value().Auth, EncodedAuth("ada@example.com", kSecret));
    EXPECT_FALSE(MigrateAuthData());

    SPEData results;
    results.GetOrCreateLevelResults(BuiltInTemplate::First).Record(RecordSPEType::Win, 9);
    WriteFile(InternalPath() / "Shared/LocalSPE3.v", LocalResultsVM::SerializeSPEData(results));
    MigrateLevelData();
    EXPECT_TRUE(LocalResultsVM::DeserializeLocalResults().value().HasWon(BuiltInTemplate::First));
    EXPECT_TRUE(exists(InternalPath() / "Shared/LocalSPE3.migrated.v"));
}

struct SavingGames : Storage {
    const std::shared_ptr<const MapDetails> Map =
        std::make_shared<MapDetails>(CreateGridMap({.Territories = 42, .ID = MapConstants::SmallEarthBoardMapMapID}));

    ServerGameSP NewGame(int id) const {
        return ServerGameSP::CreateLevel(GameIDType(id),
                                         BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template(), Map);
    }

    /// The ID of the one saved game, whose header and body must agree on it.
    int WholeSave() const {
        const auto saves = SavedSPE::GetAllSavedGames();
        EXPECT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves.at(0).LoadGame(Map).Game.ID, saves.at(0).Header.GameID);
        return saves.at(0).Header.GameID.GetValue();
    }

    /// Also keeps changing the kind of one key, by writing over it and by moving another onto it.
    [[noreturn]] static void SaveForEver(ServerGameSP game) {
        while (true) {
            game.Game.ID = GameIDType(game.Game.ID.GetValue() + 1);
            SavedSPE::SaveGame(game);
            SharedBucket()->SetValue("Changing", std::string("text"));
            SharedBucket()->SetValue("Moving", 7);
            LocalStorageVM::MoveBetweenBuckets(*SharedBucket(), "Moving", *SharedBucket(), "Changing");
        }
    }
};

// Set QUORVEL_KILLS for a longer run.
TEST_F(SavingGames, AProcessKilledAtAnyMomentLeavesAWholeGame) {
    const char* wanted = std::getenv("QUORVEL_KILLS");
    const int kills = SharedUtility::ParseInt(wanted ? wanted : "8");
    SavedSPE::SaveGame(NewGame(1));
    SharedBucket()->SetValue("Changing", 7);
    int latest = 1;
    for (int round = 0; round < kills || latest == 1; ++round) {
        const ServerGameSP game = NewGame(latest);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const LambdaDisposal neverReturn([] { _exit(1); });
            SaveForEver(game);
        }
        // A kill at a moment that nothing chooses, somewhere in a save.
        std::this_thread::sleep_for(std::chrono::microseconds(RandomUtility::RandomNumber(100'000 + 1000 * round)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        Restart();
        ASSERT_GE(WholeSave(), latest);
        latest = WholeSave();
        ASSERT_THAT(SharedBucket()->GetValueSync("Changing"),
                    testing::AnyOf(StoredValue(7), StoredValue(std::string("text"))));
    }
    RecordProperty("saves", latest);
}

TEST_F(SavingGames, ADamagedBodyIsSetAsideWholeAndToldByTheGameAlone) {
    SavedSPE::SaveGame(NewGame(1));
    const fs::path body = Data.Path() / "LSF/SignedOut/SavedGame_50_b";
    WriteFile(body.string() + ".v", "not a compressed game");
    const std::vector<SavedSPEGame> saves = SavedSPE::GetAllSavedGames();
    ASSERT_EQ(saves.size(), 1u);
    std::string why;
    EXPECT_FALSE(SavedSPE::TryLoadGame(saves.at(0), Map, &why));

    const fs::path aside = Data.Path() / "LSF/SignedOut/Damaged_SavedGame_50_b";
    EXPECT_EQ(ReadFile(aside.string() + ".t") + ReadFile(aside.string() + ".v"), "znot a compressed game");
    EXPECT_FALSE(fs::exists(body.string() + ".v"));
    // The game's own words said so as it was opened; the menu does not say it again.
    EXPECT_EQ(SetAsideValues::Message(), "");
    Restart();
    EXPECT_THAT(SavedSPE::GetAllSavedGames(), IsEmpty());
    EXPECT_TRUE(fs::exists(aside.string() + ".v"));
}

TEST_F(SavingGames, AFullDiskIsExplainedAndKeepsTheOldGame) {
    SavedSPE::SaveGame(NewGame(1));
    // With the larger limit the header still fits, and only the body does not.
    const auto headerSize = file_size(Data.Path() / "LSF/SignedOut/SavedGame_50_h.v");
    for (const rlim_t room : {rlim_t{0}, rlim_t{headerSize + 50}}) {
        const ServerGameSP game = NewGame(2);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit full{room, limit.rlim_max};
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &full);
        Stage.Guard([&] { SavedSPE::SaveGame(game); });
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, handler);

        Advance(10);
        EXPECT_THAT(std::exchange(Popups, {}), ElementsAre(HasSubstr("Your device has run out of space")));
        Restart();
        EXPECT_EQ(WholeSave(), 1);
    }
}

}  // namespace
}  // namespace quorvel::test
