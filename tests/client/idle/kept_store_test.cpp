#include <cstdlib>
#include <fstream>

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
    MapDetails map = MapBuilder::Line(3);
    map.StateForClient = MapState::Public;
    MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
    for (const auto& file : std::filesystem::directory_iterator(SourceDir() / "tests/client/idle/kept/release-208")) {
        const Bytes bytes = engine::ReadWholeFile(file.path());
        const std::string key = file.path().stem().string();
        if (file.path().extension() == ".text") {
            Bucket()->SetValue(key, std::string(AsText(bytes)));
        } else {
            Bucket()->SetValue(key, bytes);
        }
    }
    Begin();

    ASSERT_NE(KelvPlayerVM::CurrentOrNull(), nullptr);
    std::shared_ptr<KelvSession> loaded;
    std::optional<std::string> failure;
    Store::Load(
        Stack, 0, [&](std::shared_ptr<KelvSession> s) { loaded = std::move(s); },
        [&](const std::string& reason) { failure = reason; });
    Advance();
    ASSERT_TRUE(loaded) << failure.value_or("");
    EXPECT_EQ(loaded->LevelID, KelvLevelIDType(kLevel));
    EXPECT_EQ(loaded->SP().Money, kMoney);
    EXPECT_THAT(Popups, testing::IsEmpty());
}

}  // namespace
}  // namespace quorvel::test
