#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/idle_store/stored_level.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

// The Idle player and the level in progress that a device of an earlier release kept, kept in the tree, must open in
// every later release. `QUORVEL_KEEP_IDLE=DIR` has the first test write them anew, with the build at hand, into DIR:
// each stored value of the player's bucket as a file named for its key, its text or its bytes as they are stored.

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;

constexpr int kLevel = 4;
constexpr int kMoney = 37;

class KeptIdle : public testing::Test, public FakeClient {
protected:
    KeptIdle() { Begin(); }
    ~KeptIdle() override {
        Store::Reset();
        KelvPlayerVM::Reset();
    }

    void Begin() {
        KelvDamagedFiles::Reset();
        Store::Reset();
        KelvPlayerVM::Reset();
        SignInAs(1);
    }

    static LocalStorageVM::Bucket Bucket() { return LocalStorageVM::PlayerSpecificBucket(); }

    /// The release's kept files in place of the player's, with the map of their level in the device's cache.
    static void PutKeptFiles(std::string_view release) {
        MapDetails map = MapBuilder::Line(3);
        map.StateForClient = MapState::Public;
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
        for (const auto& file : std::filesystem::directory_iterator(SourceDir() / "tests/client/idle/kept" /
                                                                    ("release-" + std::string(release)))) {
            const Bytes bytes = engine::ReadWholeFile(file.path());
            const std::string key = file.path().stem().string();
            if (file.path().extension() == ".text") {
                Bucket()->SetValue(key, std::string(AsText(bytes)));
            } else {
                Bucket()->SetValue(key, bytes);
            }
        }
    }

    /// The level in progress of the first slot, or null with the reason in `LoadFailure`.
    std::shared_ptr<KelvSession> LoadLevelInProgress() {
        std::shared_ptr<KelvSession> loaded;
        LoadFailure.reset();
        Store::Load(
            Stack, 0, [&](std::shared_ptr<KelvSession> s) { loaded = std::move(s); },
            [&](const std::string& reason) { LoadFailure = reason; });
        Advance();
        return loaded;
    }

    std::optional<std::string> LoadFailure;
};

TEST_F(KeptIdle, WriteTheIdleFilesOfThisBuild) {
    const char* folder = std::getenv("QUORVEL_KEEP_IDLE");
    if (folder == nullptr) {
        GTEST_SKIP() << "QUORVEL_KEEP_IDLE names no folder to write into";
    }
    KelvPlayerVM::Create();
    const auto session = StartStoredLevel(kLevel, 0);
    session->SP().Money = kMoney;
    Store::SetIsDirty(true);
    Store::SaveIfDirty(session, 0, "kept", true);
    KelvPlayerVM::Save("kept", true);

    const std::filesystem::path to(folder);
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    for (const std::string& key : Bucket()->EnumerateKeys()) {
        const StoredValue value = *Bucket()->GetValueSync(key);
        if (const auto* text = std::get_if<std::string>(&value)) {
            engine::WriteFileAtomically(to / (key + ".text"), AsBytes(*text));
        } else {
            engine::WriteFileAtomically(to / (key + ".bytes"), std::get<Bytes>(value));
        }
    }
}

TEST_F(KeptIdle, TheFirstReleasesPlayerAndLevelInProgressOpen) {
    PutKeptFiles("208");
    Begin();

    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> loaded = LoadLevelInProgress();
    ASSERT_TRUE(loaded) << LoadFailure.value_or("");
    EXPECT_EQ(loaded->LevelID, KelvLevelIDType(kLevel));
    EXPECT_EQ(loaded->SP().Money, kMoney);
    EXPECT_THAT(Popups, testing::IsEmpty());
}

#ifdef QUORVEL_RECORDS_NEXT
// In the build of the next release only, whose Idle player, levels and levels in progress hold a field more each: the
// kept files are read with the fields at their defaults, written again with them, and read back by them.

TEST_F(KeptIdle, TheFirstReleasesFilesAreWrittenAgainWithTheNextReleasesFieldsAndReadBackByThem) {
    const auto text = [](const std::string& key) { return std::get<std::string>(*Bucket()->GetValueSync(key)); };
    struct Kept {
        std::string Key;
        std::string Field;
    };
    const std::vector<Kept> files{{"KelvPlayer", "PlayerIDAgain=\"1\""},
                                  {"KelvSession_0", "IDAgain=\"mgcaZcdZUSKfr3uP\""},
                                  {"KelvLevel_0", fmt::format("LevelIDAgain=\"{}\"", kLevel)}};
    PutKeptFiles("208");
    for (const Kept& file : files) {
        EXPECT_THAT(text(file.Key), testing::Not(testing::HasSubstr("Again="))) << file.Key << " is of the older form";
    }
    Begin();
    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> loaded = LoadLevelInProgress();
    ASSERT_TRUE(loaded) << LoadFailure.value_or("");

    KelvPlayerVM::Save("next", true);
    Store::SessionStarted(loaded, 0);
    for (const Kept& file : files) {
        EXPECT_THAT(text(file.Key), testing::HasSubstr(file.Field)) << file.Key;
    }
    std::vector<std::pair<std::string, StoredValue>> written;
    for (const std::string& key : Bucket()->EnumerateKeys()) {
        written.emplace_back(key, *Bucket()->GetValueSync(key));
    }
    Begin();
    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    const std::shared_ptr<KelvSession> again = LoadLevelInProgress();
    ASSERT_TRUE(again) << LoadFailure.value_or("");
    EXPECT_EQ(again->SP().Money, kMoney);
    EXPECT_THAT(Popups, testing::IsEmpty());

    // Each field is read, not passed over: a copy that is not its record's own value sets the file aside.
    for (const Kept& file : files) {
        for (const auto& [key, value] : written) {
            Bucket()->SetValue(key, value);
        }
        std::string altered = text(file.Key);
        altered.replace(altered.find(file.Field), file.Field.size(),
                        file.Field.substr(0, file.Field.find('=')) + "=\"9\"");
        Bucket()->SetValue(file.Key, altered);
        Begin();
        const bool playerRead = KelvPlayerVM::CurrentOrNull() != nullptr;
        const bool levelRead = playerRead && LoadLevelInProgress() != nullptr;
        EXPECT_FALSE(playerRead && levelRead) << file.Key << " with another copy was read";
    }
}
#endif

}  // namespace
}  // namespace quorvel::test
