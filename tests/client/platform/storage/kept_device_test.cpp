#include <cstdlib>
#include <string>

#include <gmock/gmock.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/resources/resource_package.hpp"
#include "client/platform/resources/resources_zk.hpp"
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
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/client/platform/platform_fixture.hpp"

// The files that a device of an earlier release kept, kept in the tree, must open in every later release.
// `QUORVEL_KEEP_DEVICE=DIR` has the first test write them anew, with the build at hand, into DIR.

namespace quorvel::test {
namespace {

constexpr TemplateIDType kKeptLevel = BuiltInTemplate::First;
constexpr int kKeptPlayer = 5;

std::filesystem::path KeptDevice(std::string_view release) {
    return SourceDir() / "tests/client/platform/storage/kept" / fmt::format("release-{}", release);
}

/// A device with the first level's map among its built-in files.
struct KeptFiles : PlatformFixture {
    TempDir Package;
    LocalGamePtr Game;
    const MapDetails Map = CreateGridMap({.Territories = 42, .ID = MapConstants::SmallEarthBoardMapMapID});

    KeptFiles() {
        std::filesystem::create_directories(Package.Path() / "Maps");
        engine::WriteFileAtomically(Package.Path() / fmt::format("Maps/{}.map", Map.ID),
                                    CompressionUtility::CompressBytes(SerializeBinaryHelper(Map)));
        Open();
    }

    /// As the game starts.
    void Open() {
        ResourcesZk::Init(ResourcePackage(Package.Path()));
        SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Game = std::move(game); }});
    }

    /// The kept files of the release in place of this device's, as the game starts on them.
    void OpenKept(std::string_view release) {
        RestartAfter([&] {
            std::filesystem::copy(
                KeptDevice(release), Data.Path(),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        });
        Open();
    }

    void PlayTurn() {
        const GamePlayer& human = Game->Game.Players.at(*HumanOf(*Game));
        const GameStanding& standing = *Game->LatestTurnStanding;
        const auto territories = Values(standing.Territories);
        const auto own = std::ranges::find(territories, human.ID(), &TerritoryStanding::OwnerPlayerID);
        const OrderList orders{
            std::make_shared<GameOrderDeploy>(human.ID(), human.Income(0, standing).Total(), (*own).ID)};
        std::optional<Reply<bool>> received;
        SPEMessage::SendOrders(Game, {}, Game->Game.ID, orders, Game->Game.TurnNumber(), false, false,
                               [&](Reply<bool> reply) { received = std::move(reply); });
        RunUntil([&] { return received.has_value(); }, 10);
        received->ThrowIfError();
        SPEManager::CheckTakeTurns(Stack, Game, false);
    }

    /// The kept device of the release opens as it was left: its settings, its sign-in, and its level saved after two
    /// turns, which plays on.
    void ExpectTheKeptDeviceOpens(std::string_view release) {
        OpenKept(release);

        EXPECT_FALSE(ConfigurationVM::GroupDeployments.Get());
        ASSERT_TRUE(SignInPersistence::TryLoad());
        EXPECT_EQ(SignIn::PlayerIDOrNull(), PlayerIDType(kKeptPlayer));
        EXPECT_TRUE(ConfigurationVM::CensorInappropriateWords.Get());

        EXPECT_EQ(SavedSPE::CountUnreadableSaves(), 0);
        const std::optional<SavedSPEGame> save = SavedSPE::TryGetSaveByTemplateID(kKeptLevel);
        ASSERT_TRUE(save);
        const LocalGamePtr game = SavedSPE::TryLoadGame(*save, std::make_shared<const MapDetails>(Map));
        ASSERT_TRUE(game);
        EXPECT_EQ(game->Game.NumberOfTurns, 2);
        // Saved before a text could be null, the level's name and message are still texts.
        EXPECT_FALSE(game->Settings().Name.IsNull());
        EXPECT_FALSE(game->Settings().PersonalMessage.IsNull());
        Game = game;
        PlayTurn();
        EXPECT_EQ(Game->Game.NumberOfTurns, 3);
    }
};

TEST_F(KeptFiles, WriteTheDeviceOfThisBuild) {
    const char* folder = std::getenv("QUORVEL_KEEP_DEVICE");
    if (folder == nullptr) {
        GTEST_SKIP() << "QUORVEL_KEEP_DEVICE names no folder to write into";
    }
    SPEManager::StartLevel(Stack, kKeptLevel);
    RunUntil([&] { return Game != nullptr; }, 10);
    SPEManager::GameFinishedLoading(Stack, Game);
    for (int turn = 0; turn < 2; ++turn) {
        PlayTurn();
    }
    ConfigurationVM::GroupDeployments.Set(false);
    SignInAs(kKeptPlayer);
    SignInPersistence::Save();
    ConfigurationVM::CensorInappropriateWords.Set(true);
    Restart();

    std::filesystem::remove_all(folder);
    std::filesystem::copy(Data.Path(), folder, std::filesystem::copy_options::recursive);
    // The logs are no files that the game reads.
    for (const char* log : {"quorvel.log", "quorvel.log.old"}) {
        std::filesystem::remove(std::filesystem::path(folder) / log);
    }
}

TEST_F(KeptFiles, TheFirstReleasesDeviceOpensWithNothingLost) {
    ExpectTheKeptDeviceOpens("208");
}

// The device that a build of the first release kept before its Idle numbers were written to read back the same.
TEST_F(KeptFiles, AnEarlierBuildsDeviceOpensWithNothingLost) {
    ExpectTheKeptDeviceOpens("208-2026-12-31");
}

#ifdef QUORVEL_RECORDS_NEXT
// In the build of the next release only, whose saved games' settings hold a field more: the saved level of the kept
// device is read with the field at its default, written again with it, and read back by it.

/// The body of the kept level's save as the device holds it.
std::string StoredBody() {
    const auto body = LocalStorageVM::PlayerSpecificBucket()->GetValueSync(fmt::format("SavedGame_{}_b", kKeptLevel));
    return body ? std::get<std::string>(*body) : std::string();
}

TEST_F(KeptFiles, TheFirstReleasesSaveIsWrittenAgainWithTheNextReleasesFieldAndReadBackByIt) {
    OpenKept("208");
    ASSERT_TRUE(SignInPersistence::TryLoad());
    const auto load = [&]() -> LocalGamePtr {
        const std::optional<SavedSPEGame> save = SavedSPE::TryGetSaveByTemplateID(kKeptLevel);
        return save ? SavedSPE::TryLoadGame(*save, std::make_shared<const MapDetails>(Map)) : nullptr;
    };
    Game = load();
    ASSERT_TRUE(Game);
    const std::string name = Game->Settings().Name;
    ASSERT_FALSE(name.empty());
    const std::string field = fmt::format("NameAgain=\"{}\"", name);
    EXPECT_THAT(StoredBody(), testing::Not(testing::HasSubstr("NameAgain="))) << "the kept save is of the older form";

    PlayTurn();
    SavedSPE::SaveGame(*Game);
    ASSERT_TRUE(load());
    const std::string written = StoredBody();
    EXPECT_THAT(written, testing::HasSubstr(field));

    Restart();
    Open();
    ASSERT_TRUE(SignInPersistence::TryLoad());
    const LocalGamePtr again = load();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Game.NumberOfTurns, 3);
    EXPECT_EQ(again->Settings().Name, name);

    // The field is read, not passed over: a copy that is not the name refuses the save.
    std::string altered = written;
    altered.replace(altered.find(field), field.size(), "NameAgain=\"Another name\"");
    LocalStorageVM::PlayerSpecificBucket()->SetValue(fmt::format("SavedGame_{}_b", kKeptLevel), altered);
    EXPECT_FALSE(load());
}
#endif

}  // namespace
}  // namespace quorvel::test
