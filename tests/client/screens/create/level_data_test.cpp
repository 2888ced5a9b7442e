/*
 * Drives the dialog that edits what a single-player level sets for one slot, and checks what its
 * submit button writes to the template. The fixture owns one template and opens each dialog on it,
 * so a test seeds the level data first, opens, clicks, and then reads the same data back. Card
 * changes are typed into a second dialog, whose result appears in the first one's label before
 * anything is stored.
 */
#include <gtest/gtest.h>

#include "client/screens/create/slots/level_data_dialog.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct LevelData : testing::Test, test::TestClient {
    GameTemplate Settings;
    const SlotType Slot = SlotType(2);

    // The level data is optional in the template and Data() dereferences it without a check, so it
    // is created before a test body runs.
    LevelData() { Settings.SinglePlayerLevelData.emplace(); }

    SinglePlayerLevelData& Data() { return *Settings.SinglePlayerLevelData; }
    LevelDataDialog& Open(bool isHuman) { return Show<LevelDataDialog>(Slot, isHuman, Settings); }
};

TEST_F(LevelData, ASlotWithoutDataIsRandomWithNoCardChanges) {
    auto& dialog = Open(false);
    EXPECT_EQ(dialog.ColorLabel->Text(), "Random");
    EXPECT_EQ(dialog.CardModsLabel->Text(), "No action");
}

TEST_F(LevelData, AHumanSlotKeepsOnlyItsCardChanges) {
    Data().SetColors[Slot] = 3;
    Data().SetNames[Slot] = "Old";
    Data().CardModifiers[Slot].InitialPieces[CardType::Spy.CardID] = 2;
    auto& dialog = Open(true);
    EXPECT_FALSE(dialog.ColorContainer->IsActiveInHierarchy());
    Click(dialog.SubmitBtn);
    EXPECT_FALSE(Data().SetColors.contains(Slot));
    EXPECT_FALSE(Data().SetNames.contains(Slot));
    EXPECT_EQ(Data().CardModifiers.at(Slot).InitialPieces.at(CardType::Spy.CardID), 2);
}

TEST_F(LevelData, AnAINameIsSavedTrimmedAndABlankOneNotAtAll) {
    // Both passes share one template. The first leaves "Kestrel" stored, so the blank name of the
    // second has to remove an existing entry, not merely write none.
    for (const auto& [typed, saved] :
         {std::pair<std::string, std::optional<std::string>>{"  Kestrel ", "Kestrel"}, {"   ", std::nullopt}}) {
        auto& dialog = Open(false);
        Fill(dialog.NameBox, typed);
        Click(dialog.SubmitBtn);
        EXPECT_EQ(Data().SetNames.contains(Slot) ? std::optional(Data().SetNames.at(Slot)) : std::nullopt, saved);
    }
}

TEST_F(LevelData, AnAIMayPlayAsTheBaseColoursOrASpecialOneThePlayerUnlocked) {
    SignInAs(7).Flags.Enable(PlayerFlags::CanUseColorGreenPrison);
    auto& dialog = Open(false);
    Click(dialog.ChangeColorBtn);
    const std::string special = GameColor::FromIndex(50).Name();
    EXPECT_TRUE(Ui.Has(GameColor::FromIndex(0).Name()));
    EXPECT_FALSE(Ui.Has(GameColor::FromIndex(25).Name())) << "not unlocked";
    Click(special);
    Click(dialog.SubmitBtn);
    EXPECT_EQ(Data().SetColors.at(Slot), 50);
}

TEST_F(LevelData, CardChangesReadAsLinesAndMoreThanAThousandPiecesAreRefused) {
    SinglePlayerLevelCardModification mods;
    mods.InitialPieces[CardType::Spy.CardID] = 2;
    mods.InitialPieces[CardType::Bomb.CardID] = -1;
    // A count of 0 gives no line at all, while a negative one reads as a removal without its sign:
    // -1 becomes "Remove 1 pieces".
    mods.InitialPieces[CardType::Gift.CardID] = 0;
    EXPECT_EQ(LevelDataDialog::CardSummary(mods),
              fmt::format("Add 2 pieces of {}\nRemove 1 pieces of {}", CardType::Spy.Name, CardType::Bomb.Name));

    auto& dialog = Open(false);
    Click(dialog.ChangeCardModsBtn);
    auto& cards = *Showing<LevelDataCardModsDialog>();
    Fill(cards.Boxes[0], "1001");
    Click(cards.SubmitBtn);
    // The cards dialog accepts 1001 and the label shows it. The limit is checked when the outer
    // dialog is submitted, which then stores nothing for the slot.
    EXPECT_EQ(dialog.CardModsLabel->Text(), fmt::format("Add 1001 pieces of {}", CardType::All()[0].Name));
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "Initial card pieces cannot be greater than 1000");
    EXPECT_FALSE(Data().CardModifiers.contains(Slot));
    Press(engine::KeyCode::Escape);

    // The dialog survives the refusal, so the same one is corrected to 1000, the largest count
    // that passes.
    Click(dialog.ChangeCardModsBtn);
    Fill(Showing<LevelDataCardModsDialog>()->Boxes[0], "1000");
    Click(Showing<LevelDataCardModsDialog>()->SubmitBtn);
    Click(dialog.SubmitBtn);
    EXPECT_EQ(Data().CardModifiers.at(Slot).InitialPieces.size(), CardType::All().size()) << "zeros are kept";
    EXPECT_EQ(Data().CardModifiers.at(Slot).InitialPieces.at(CardType::All()[0].CardID), 1000);
}

}  // namespace
}  // namespace quorvel
