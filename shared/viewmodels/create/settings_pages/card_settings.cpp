/*
 * Checks and stores the setting of one card kind, and supplies the default card of each kind.
 * `InitVMI` has to bind the control first; `Populate` then hands it the stored card or null, and
 * `ValidateAndSubmit` reads a fresh record back, checks the common numbers, then those of the
 * kind, and writes it only when all pass. A card that is off is removed from the settings.
 * `CardAddedOrRemoved` looks across the other cards of the page through `Find` and adjusts the
 * slider of pieces received each turn.
 */
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"

#include <cmath>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/generic_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopupIf;

// The limits are repeated as text in the alerts below, so a change here needs the messages changed
// too.
constexpr int kMaxInitialCards = 50;
constexpr double kMaxProgressivePercentage = 50;
constexpr int kMaxFixedArmies = 1000;
// Exclusive, unlike the other limits: 499.9 passes and 500 is refused.
constexpr double kMaxMultiplier = 500;
// Same value as `ReinforcementCardSettingsVM::DefaultFixedArmies`, but a separate constant; keep
// the two equal.
constexpr int kDefaultFixedArmies = 10;

// The finite test is needed because NaN compares false with everything, so `value < 0` alone would
// let it pass. Zero is accepted.
bool NotNumberOrNegative(double value) {
    return !std::isfinite(value) || value < 0;
}

}  // namespace

// `validate` may be empty, the other two may not: calling an empty `std::function` throws.
// `CardAddedOrRemoved` asks each card on the page for its state, so all of them must be bound
// before any card is switched.
void CardSettingsVM::InitVMI(std::function<std::unique_ptr<CardGame>()> getState,
                             std::function<void(const CardGame*)> setState,
                             std::function<bool(StackRef, const GameTemplate&, bool)> validate) {
    _getState = std::move(getState);
    _setState = std::move(setState);
    _validate = std::move(validate);
}

void CardSettingsVM::Populate(const GameTemplate& settings) {
    const auto found = settings.Cards.find(Type->CardID);
    // The pointer belongs to the settings; null tells the control that the game doesn't have this
    // card.
    _setState(found == settings.Cards.end() ? nullptr : found->second.get());
}

bool CardSettingsVM::ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts) {
    // The control's own check runs before its state is read, and a failure leaves the settings
    // untouched.
    if (_validate && !_validate(stack, settings, showAlerts)) {
        return false;
    }
    std::unique_ptr<CardGame> card = _getState();
    // Off is a valid answer: the card is erased, which does nothing if it wasn't there, and no
    // number is checked.
    if (!card) {
        settings.Cards.erase(Type->CardID);
        return true;
    }
    Assert::Fatal(card->ID == Type->CardID, "Card types inconsistent");
    // Has to come before the check of the initial pieces, which divides by this number.
    if (card->NumPieces < 1) {
        return DoPopupIf(stack, showAlerts, "Cards must be in at least one piece");
    }
    if (NotNumberOrNegative(card->Weight)) {
        return DoPopupIf(stack, showAlerts, "Card weight must be a positive number");
    }
    if (card->InitialPieces < 0) {
        return DoPopupIf(stack, showAlerts, "Initial pieces per turn cannot be negative");
    }
    // Integer division counts whole cards only. With 5 pieces to a card, 254 initial pieces make
    // 50 cards and pass, while 255 make 51 and are refused.
    if (card->InitialPieces / card->NumPieces > kMaxInitialCards) {
        return DoPopupIf(stack, showAlerts,
                         "You cannot award more than 50 whole cards of a single type of card at the start of the "
                         "game. Please reduce the initial number of pieces.");
    }
    if (card->MinimumPiecesPerTurn < 0) {
        return DoPopupIf(stack, showAlerts, "Minimum pieces must be a positive number");
    }
    // One of the three being above zero is enough. Single-player levels and games with mods are
    // exempt and may hold a card with all three at zero.
    if (card->MinimumPiecesPerTurn == 0 && card->Weight == 0 && card->InitialPieces == 0 &&
        Mode != CreateMode::SinglePlayerLevel && settings.Mods.empty()) {
        return DoPopupIf(stack, showAlerts,
                         "You cannot have a 0 weight, a 0 minimum and a 0 initial for the same card.  There would be "
                         "no way to get the card!");
    }
    if (!CheckOwnValues(stack, *card, showAlerts)) {
        return false;
    }
    settings.SetCard(*card);
    return true;
}

// Relies on `DoPopupIf` answering false, so `test || DoPopupIf(...)` alerts only when the test
// fails. Kinds with no values of their own match no cast and pass.
bool CardSettingsVM::CheckOwnValues(StackRef stack, const CardGame& card, bool showAlerts) const {
    if (const auto* r = dynamic_cast<const CardGameReinforcement*>(&card)) {
        if (r->Mode != ReinforcementCardMode::Fixed) {
            // Not a player error but a broken record:
            // `ReinforcementCardSettingsVM::CreateCardGame` zeroes the number that the mode
            // doesn't use, so anything else is fatal instead of an alert.
            Assert::Fatal(r->FixedArmies == 0, "Progress/Fixed");
            return (std::isfinite(r->ProgressivePercentage) && r->ProgressivePercentage >= 0 &&
                    r->ProgressivePercentage <= kMaxProgressivePercentage) ||
                   DoPopupIf(stack, showAlerts, "Progressive percentage must be between 0 and 50");
        }
        Assert::Fatal(r->ProgressivePercentage == 0, "Fixed/Progressive");
        return (r->FixedArmies >= 1 && r->FixedArmies <= kMaxFixedArmies) ||
               DoPopupIf(stack, showAlerts, "Reinforcement card worth must be between 1 and 1000");
    }
    if (const auto* spy = dynamic_cast<const CardGameSpy*>(&card)) {
        return spy->Duration >= 1 || DoPopupIf(stack, showAlerts, "Spy card duration cannot be less than 1");
    }
    if (const auto* abandon = dynamic_cast<const CardGameAbandon*>(&card)) {
        if (NotNumberOrNegative(abandon->MultiplyAmount)) {
            return DoPopupIf(stack, showAlerts, "Emergency Blockade multiple must be a positive number.");
        }
        return abandon->MultiplyAmount < kMaxMultiplier ||
               DoPopupIf(stack, showAlerts, "Emergency Blockade percentage must be less than 500");
    }
    if (const auto* diplomacy = dynamic_cast<const CardGameDiplomacy*>(&card)) {
        return diplomacy->Duration >= 1 ||
               DoPopupIf(stack, showAlerts, "Diplomacy card must be active for at least one turn.");
    }
    if (const auto* sanctions = dynamic_cast<const CardGameSanctions*>(&card)) {
        if (sanctions->Duration < 1) {
            return DoPopupIf(stack, showAlerts, "Sanctions card must be active for at least one turn.");
        }
        // Negative percentages are allowed down to -1, and both ends are included. NaN and
        // infinity are refused by the finite test.
        return (std::isfinite(sanctions->Percentage) && sanctions->Percentage <= 1 && sanctions->Percentage >= -1) ||
               DoPopupIf(stack, showAlerts, "Sanctions card percent cannot be greater than 1 or less than -1");
    }
    if (const auto* reconnaissance = dynamic_cast<const CardGameReconnaissance*>(&card)) {
        return reconnaissance->Duration >= 1 ||
               DoPopupIf(stack, showAlerts, "Reconnaissance duration cannot be less than 1");
    }
    if (const auto* surveillance = dynamic_cast<const CardGameSurveillance*>(&card)) {
        return surveillance->Duration >= 1 ||
               DoPopupIf(stack, showAlerts, "Surveillance duration cannot be less than 1");
    }
    if (const auto* blockade = dynamic_cast<const CardGameBlockade*>(&card)) {
        if (NotNumberOrNegative(blockade->MultiplyAmount)) {
            return DoPopupIf(stack, showAlerts, "Blockade multiple must be positive");
        }
        return blockade->MultiplyAmount < kMaxMultiplier ||
               DoPopupIf(stack, showAlerts, "Blockade percentage must be less than 500");
    }
    return true;
}

// The sum is taken from what the controls show now, so the switched card must already answer its
// new state when this is called.
void CardSettingsVM::CardAddedOrRemoved(bool removed) {
    auto* slider = dynamic_cast<SliderSettingVM*>(_page->Find("NumberOfCardsToReceiveEachTurn"));
    Assert::Fatal(slider, "The pieces received each turn are not on the page");
    long long sum = 0;
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        // `Find` gives null for rows that aren't on this page, and the cast of null is null again,
        // so those rows and the ones that aren't cards are skipped alike.
        if (const auto* card = dynamic_cast<const CardSettingsVM*>(_page->Find(row.ID))) {
            if (const std::unique_ptr<CardGame> record = card->GetState()) {
                sum += record->MinimumPiecesPerTurn;
            }
        }
    }
    const int perTurn = slider->GetState();
    // Raises the slider when the cards guarantee more than it gives. On removal it also follows
    // down by one, if it stood exactly one above the new sum. With three cards of 1 piece and the
    // slider at 3, removing one gives sum 2 and 3 == 2 + 1, so it becomes 2; a slider at 5 was
    // chosen higher and stays.
    if (perTurn < sum || (removed && perTurn == sum + 1)) {
        slider->SetState(static_cast<int>(sum));
    }
}

// `GenericCardSettingsVM::SetValuesHelper` shows this card when there is no stored one. The cases
// are the raw card ids, 1 to 13, and any other id throws, so a new kind needs a case here.
std::unique_ptr<CardGame> CardSettingsVM::CreateDefault(CardIDType cardID) {
    switch (cardID.GetValue()) {
        case 1:
            return std::make_unique<CardGameReinforcement>(3, 1, 1.0, 0, ReinforcementCardMode::Fixed, 0,
                                                           kDefaultFixedArmies);
        case 2: return std::make_unique<CardGameSpy>(6, 1, 1.0, 0, 1, false);
        case 3: return std::make_unique<CardGameAbandon>(11, 1, 1.0, 0, 2.0);
        case 4: return std::make_unique<CardGameOrderPriority>(5, 1, 1.0, 0);
        case 5: return std::make_unique<CardGameOrderDelay>(5, 1, 1.0, 0);
        case 6: return std::make_unique<CardGameAirlift>(6, 1, 1.0, 0);
        case 7: return std::make_unique<CardGameGift>(9, 1, 1.0, 0);
        case 8: return std::make_unique<CardGameDiplomacy>(7, 1, 1.0, 0, 2);
        case 9: return std::make_unique<CardGameSanctions>(7, 1, 1.0, 0, 1, 0.5);
        case 10: return std::make_unique<CardGameReconnaissance>(3, 1, 1.0, 0, 1);
        case 11: return std::make_unique<CardGameSurveillance>(5, 1, 1.0, 0, 1);
        case 12: return std::make_unique<CardGameBlockade>(8, 1, 1.0, 0, 4.0);
        case 13: return std::make_unique<CardGameBomb>(10, 1, 1.0, 0);
        default: throw std::invalid_argument(fmt::format("No card {}", cardID));
    }
}

}  // namespace quorvel
