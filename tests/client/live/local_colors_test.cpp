/*
 * Checks how the colours chosen for players are kept per game, as one text of player=index items
 * joined by "|". Tests write through Save or straight into the storage bucket and read back
 * through the other side.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/colors/local_colors_persistence.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::Pair;

// The digits are repeated in the storage key "LocalColor_123456" below; change them together.
constexpr GameIDType kGame{123456};

struct LocalColors : testing::Test, test::TestApp {
    static std::vector<std::pair<int, int>> Read(GameIDType game = kGame) {
        std::vector<std::pair<int, int>> read;
        for (const auto& [player, color] : LocalColorsPersistence::Storage(game)) {
            read.emplace_back(player.GetValue(), color.Index);
        }
        return read;
    }
};

TEST_F(LocalColors, AGameNeverRecolouredHasNoEntry) {
    EXPECT_EQ(LocalColorsPersistence::TryStorage(kGame), std::nullopt);
    EXPECT_TRUE(Read().empty());
}

TEST_F(LocalColors, ItemsThatCannotBeReadAreSkipped) {
    // Only 12=5 and 15=409 survive: the empty item, the player abc and the colour x are not
    // numbers, and index 410 is refused where 409 is still accepted.
    LocalStorageVM::PlayerSpecificBucket()->SetValue("LocalColor_123456",
                                                     std::string("12=5||abc=3|13=x|14=410|15=409"));
    EXPECT_THAT(Read(), ElementsAre(Pair(12, 5), Pair(15, 409)));
}

TEST_F(LocalColors, ASecondColourForAPlayerReplacesTheFirstAndKeepsTheOthers) {
    LocalColorsPersistence::Save(kGame, PlayerIDType(1234), GameColor::FromIndex(7));
    LocalColorsPersistence::Save(kGame, PlayerIDType(5678), GameColor::FromIndex(120));
    LocalColorsPersistence::Save(kGame, PlayerIDType(1234), GameColor::FromIndex(9));
    EXPECT_THAT(Read(), ElementsAre(Pair(1234, 9), Pair(5678, 120)));
    const auto stored = LocalStorageVM::PlayerSpecificBucket()->GetValueSync("LocalColor_123456");
    // Player 1234 keeps its first place with the new index.
    EXPECT_EQ(std::get<std::string>(stored.value()), "1234=9|5678=120");
    EXPECT_TRUE(Read(GameIDType(7)).empty());
}

}  // namespace
}  // namespace quorvel
