#include <gmock/gmock.h>

#include "shared/foundation/core/guid.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/cards/cards_dialog_vm.hpp"

namespace quorvel::test {
namespace {

CardInstanceIDType InstanceID(int id) {
    return CardInstanceIDType(Guid::Parse(fmt::format("00000000-0000-0000-0000-{:012}", id)));
}

CardInstance Card(int id, int kind, std::optional<int> armies = std::nullopt) {
    return {.ID = InstanceID(id), .CardID = CardIDType(kind), .Armies = armies};
}

/// A stack of like cards, with what it last said of itself.
struct Stack {
    explicit Stack(int size) {
        std::vector<CardInstance> cards;
        for (int id = 1; id <= size; ++id) {
            cards.push_back(Card(id, 13));
        }
        VM.emplace(
            StackRef(), nullptr, std::move(cards), [this](const std::string& label) { Label = label; },
            [this](const std::string& status, bool disabled) {
                Status = status;
                PlayDisabled = disabled;
            });
    }

    std::optional<CardStackVM> VM;
    std::string Label;
    std::string Status;
    bool PlayDisabled = false;
};

struct Popups {
    Popups() {
        AlertVM::Init({.ShowPopup = [this](StackRef, const std::string& message, float) { Shown.push_back(message); }});
    }
    ~Popups() { AlertVM::Init({}); }
    std::vector<std::string> Shown;
};

TEST(CardStack, SaysHowManyOfItsCardsAreUsed) {
    struct Case {
        int Size;
        int Played, Teammate, Discarded;
        std::string Status;
        bool PlayDisabled;
    };
    for (const Case& each :
         {Case{1, 1, 0, 0, "Played", true}, Case{1, 0, 0, 1, "Discarded", true},
          Case{1, 0, 1, 0, "Teammate Played", true}, Case{5, 2, 0, 1, "2 played and 1 discarded", false},
          Case{3, 1, 1, 1, "1 played, 1 played by teammate, and 1 discarded", true}}) {
        Stack stack(each.Size);
        CardStackVM& vm = *stack.VM;
        int next = 0;
        for (int n = 0; n < each.Played; ++n) {
            ASSERT_TRUE(vm.Play(vm.Cards[next++], true));
        }
        for (int n = 0; n < each.Teammate; ++n) {
            vm.RecordTeammatePlayed(vm.Cards[next++]);
        }
        for (int n = 0; n < each.Discarded; ++n) {
            ASSERT_TRUE(vm.Discard(vm.Cards[next++], true));
        }
        EXPECT_EQ(stack.Status, each.Status) << each.Status;
        EXPECT_EQ(stack.PlayDisabled, each.PlayDisabled) << each.Status;
        EXPECT_EQ(vm.IsPlayable(), !each.PlayDisabled) << each.Status;
    }
}

TEST(CardStack, LabelsItselfAndShowsAtMostThreeFaces) {
    Stack one(1);
    Stack ten(10);
    EXPECT_EQ(one.Label, "1 Bomb Card");
    EXPECT_EQ(ten.Label, "10 Bomb Cards");
    EXPECT_EQ(one.VM->NumCardsToShow, 1);
    EXPECT_EQ(ten.VM->NumCardsToShow, 3);
    // No status is told before the first mark.
    EXPECT_EQ(ten.Status, "");
}

TEST(CardStack, AUsedCardIsRefusedAndAFreedOneOfferedAgain) {
    const Popups popups;
    Stack stack(2);
    CardStackVM& vm = *stack.VM;
    ASSERT_TRUE(vm.Play(vm.Cards[0], false));
    // An own play is refused without a word, a discard or a teammate's use with one.
    EXPECT_FALSE(vm.Play(vm.Cards[0], false));
    EXPECT_TRUE(popups.Shown.empty());
    ASSERT_TRUE(vm.Discard(vm.Cards[1], false));
    EXPECT_FALSE(vm.Play(vm.Cards[1], false));
    EXPECT_THAT(popups.Shown, testing::ElementsAre("Whoops, you've already discarded that card."));
    EXPECT_EQ(vm.TryFirstAvailableCard(), nullptr);

    EXPECT_TRUE(vm.RemovePlayedOrderIfPresent(InstanceID(1)));
    EXPECT_FALSE(vm.RemovePlayedOrderIfPresent(InstanceID(1)));
    ASSERT_NE(vm.TryFirstAvailableCard(), nullptr);
    EXPECT_EQ(vm.TryFirstAvailableCard()->ID, InstanceID(1));
    EXPECT_EQ(stack.Status, "1 discarded");

    vm.RecordTeammatePlayed(vm.Cards[0]);
    EXPECT_FALSE(vm.Discard(vm.Cards[0], false));
    EXPECT_EQ(popups.Shown.back(), "Whoops, a teammate of yours just used that card!");
    vm.ClearTeammatePlayed();
    EXPECT_TRUE(vm.IsPlayable());
}

TEST(CardStack, MarksTheVeryCardNotOneThatIsLikeIt) {
    // Two reinforcement cards of one value are equal as values; using one leaves the other.
    std::vector<CardInstance> cards{Card(7, 1, 5), Card(8, 1, 5)};
    CardStackVM vm(StackRef(), nullptr, cards, {}, {});
    ASSERT_TRUE(vm.Play(vm.Cards[1], true));
    EXPECT_EQ(vm.TryFirstAvailableCard()->ID, InstanceID(7));
    EXPECT_TRUE(vm.Play(vm.Cards[0], true));
    EXPECT_FALSE(vm.IsPlayable());
}

TEST(CardsDialog, GroupsByKindAndReinforcementsByValue) {
    const std::vector<CardInstance> cards{Card(1, 13), Card(2, 1, 7), Card(3, 1, 5), Card(4, 2), Card(5, 1, 7)};
    const auto stacks = CardsDialogVM::GroupCards(cards);
    ASSERT_EQ(stacks.size(), 4u);
    // By kind, and within a kind by value in the order first met.
    EXPECT_THAT(stacks[0], testing::ElementsAre(cards[1], cards[4]));
    EXPECT_THAT(stacks[1], testing::ElementsAre(cards[2]));
    EXPECT_THAT(stacks[2], testing::ElementsAre(cards[3]));
    EXPECT_THAT(stacks[3], testing::ElementsAre(cards[0]));
}

TEST(CardsDialog, NamesTheShareOfACardHeld) {
    EXPECT_EQ(CardsDialogVM::PiecesString(3, CardGameBomb(5, 0, 1, 0)), "3/5 of a Bomb Card");
    EXPECT_EQ(CardsDialogVM::PiecesString(2, CardGameAirlift(4, 0, 1, 0)), "2/4 of an Airlift Card");
    EXPECT_EQ(CardsDialogVM::PiecesString(1, CardGameAbandon(2, 0, 1, 0, 3)), "1/2 of an Emergency Blockade Card");
}

}  // namespace
}  // namespace quorvel::test
