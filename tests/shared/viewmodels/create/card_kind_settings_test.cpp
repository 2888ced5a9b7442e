#include "shared/viewmodels/create/settings_pages/card_kind_settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

/// A control that remembers what it was shown, and in which order.
struct CardControl {
    std::vector<std::string> Shown;
    int Pieces = 0, Min = 0, Initial = 0, Duration = 0, Armies = 0;
    double Weight = 0, Multiplier = 0, Percentage = 0;
    bool Neutral = false;
    ReinforcementCardMode Mode{};

    template <class T>
    CardValue<T> Value(T& field, std::string name) {
        return {[this, &field, name](T v) {
                    field = v;
                    Shown.push_back(name);
                },
                [&field] { return field; }};
    }
    GenericCardSettingsVM::Common Common() {
        return {Value(Pieces, "pieces"), Value(Weight, "weight"), Value(Min, "min"), Value(Initial, "initial")};
    }
    std::unique_ptr<GenericCardSettingsVM> For(CardIDType id) {
        return CreateSpecificCardSettingsVM(
            id, [this] { return std::make_unique<GenericCardSettingsVM>(Common()); },
            [this] { return std::make_unique<DurationCardSettingsVM>(Common(), Value(Duration, "duration")); },
            [this] { return std::make_unique<MultiplierCardSettingsVM>(Common(), Value(Multiplier, "multiplier")); },
            [this] {
                return std::make_unique<SpyCardSettingsVM>(Common(), Value(Duration, "duration"),
                                                           Value(Neutral, "neutral"));
            },
            [this] {
                return std::make_unique<SanctionsCardSettingVM>(Common(), Value(Duration, "duration"),
                                                                Value(Percentage, "multiplier"));
            },
            [this] {
                return std::make_unique<ReinforcementCardSettingsVM>(
                    Common(), Value(Mode, "mode"), Value(Percentage, "percentage"), Value(Armies, "armies"));
            });
    }
};

TEST(CardKinds, ShowTheCommonNumbersThenThoseOfTheKind) {
    CardControl control;
    const auto spy = control.For(CardType::Spy.CardID);
    spy->SetValuesHelper(nullptr);
    EXPECT_THAT(control.Shown, ElementsAre("pieces", "weight", "min", "initial", "duration", "neutral"));
    EXPECT_EQ(control.Pieces, 6) << "The defaults of the kind";
    control.Neutral = true;
    const auto made = spy->CreateCardGame();
    EXPECT_TRUE(dynamic_cast<const CardGameSpy&>(*made).CanSpyOnNeutral);
    EXPECT_EQ(made->ID, CardType::Spy.CardID);

    control.Shown.clear();
    const auto sanctions = control.For(CardType::Sanctions.CardID);
    sanctions->SetValuesHelper(nullptr);
    EXPECT_EQ(control.Shown.back(), "multiplier");
    EXPECT_EQ(control.Percentage, 0.5);
}

TEST(CardKinds, AProgressiveReinforcementIsWorthNoFixedArmies) {
    CardControl control;
    const auto reinforcement = control.For(CardType::Reinforcement.CardID);
    reinforcement->SetValuesHelper(nullptr);
    EXPECT_EQ(control.Armies, 10);
    control.Mode = ReinforcementCardMode::ProgressiveByTurnNumber;
    control.Percentage = 0.2;
    const auto made = reinforcement->CreateCardGame();
    const auto& card = dynamic_cast<const CardGameReinforcement&>(*made);
    EXPECT_EQ(card.FixedArmies, 0);
    EXPECT_EQ(card.ProgressivePercentage, 0.2);
    const auto gift = control.For(CardType::Gift.CardID);
    EXPECT_EQ(gift->CreateCardGame()->ID, CardType::Gift.CardID);
}

}  // namespace
}  // namespace quorvel::test
