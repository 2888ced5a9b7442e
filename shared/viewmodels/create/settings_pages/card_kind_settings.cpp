/*
 * Moves the numbers of one card between the page's controls and `CardGame` records, in both
 * directions. `CreateSpecificCardSettingsVM` picks the view-model class for a card and stamps its
 * `CardID`, which has to happen before `SetValuesHelper` or a `CreateCardGame` that branches on
 * it. `SetValues` pushes a record into the controls, base class first, and `CreateCardGame` reads
 * the controls back into a new record, with `FillCommon` copying the shared numbers. Nothing is
 * range-checked here; `CardSettingsVM` does that on the finished record.
 */
#include "shared/viewmodels/create/settings_pages/card_kind_settings.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"

namespace quorvel {
namespace {

// Returns the base pointer type so that each branch of `CreateCardGame` can assign to the same
// variable.
template <class Kind>
std::unique_ptr<CardGame> Blank() {
    return std::make_unique<Kind>();
}

}  // namespace

// Covers the kinds that have only the common numbers. `CreateSpecificCardSettingsVM` sends any id
// it doesn't recognise to the generic factory, so a new kind that is missing from this chain shows
// up as the `logic_error` here, not when the view-model is made.
std::unique_ptr<CardGame> GenericCardSettingsVM::CreateCardGame() const {
    std::unique_ptr<CardGame> card;
    if (CardID == CardType::OrderPriority.CardID) {
        card = Blank<CardGameOrderPriority>();
    } else if (CardID == CardType::OrderDelay.CardID) {
        card = Blank<CardGameOrderDelay>();
    } else if (CardID == CardType::Airlift.CardID) {
        card = Blank<CardGameAirlift>();
    } else if (CardID == CardType::Gift.CardID) {
        card = Blank<CardGameGift>();
    } else if (CardID == CardType::Bomb.CardID) {
        card = Blank<CardGameBomb>();
    } else {
        throw std::logic_error(fmt::format("Missing for {}", CardID));
    }
    FillCommon(*card);
    return card;
}

// Mirror of `FillCommon`: a number added to one has to be added to the other, or it is lost on the
// way through the controls.
void GenericCardSettingsVM::SetValues(const CardGame& card) {
    _common.NumPieces.Set(card.NumPieces);
    _common.Weight.Set(card.Weight);
    _common.MinPieces.Set(card.MinimumPiecesPerTurn);
    _common.InitialPieces.Set(card.InitialPieces);
}

// `SetValues` is virtual, so this one entry point also shows the values that a derived kind adds.
void GenericCardSettingsVM::SetValuesHelper(const CardGame* existingOpt) {
    if (existingOpt) {
        return SetValues(*existingOpt);
    }
    // The default card lives only until the end of this statement, so `SetValues` may read it but
    // must not keep a reference to it.
    SetValues(*CardSettingsVM::CreateDefault(CardID));
}

void GenericCardSettingsVM::FillCommon(CardGame& card) const {
    card.NumPieces = _common.NumPieces.Get();
    card.Weight = _common.Weight.Get();
    card.MinimumPiecesPerTurn = _common.MinPieces.Get();
    card.InitialPieces = _common.InitialPieces.Get();
}

std::unique_ptr<CardGame> DurationCardSettingsVM::CreateCardGame() const {
    std::unique_ptr<CardGame> card;
    if (CardID == CardType::Diplomacy.CardID) {
        // Held by its concrete type until the duration is set, because `Duration` is written on
        // the concrete kind; only then does it move into the base pointer.
        auto diplomacy = std::make_unique<CardGameDiplomacy>();
        diplomacy->Duration = Duration();
        card = std::move(diplomacy);
    } else if (CardID == CardType::Surveillance.CardID) {
        auto surveillance = std::make_unique<CardGameSurveillance>();
        surveillance->Duration = Duration();
        card = std::move(surveillance);
    } else if (CardID == CardType::Reconnaissance.CardID) {
        auto reconnaissance = std::make_unique<CardGameReconnaissance>();
        reconnaissance->Duration = Duration();
        card = std::move(reconnaissance);
    } else {
        throw std::logic_error("Duration wrong");
    }
    FillCommon(*card);
    return card;
}

void DurationCardSettingsVM::SetValues(const CardGame& card) {
    GenericCardSettingsVM::SetValues(card);
    // -1 is what a kind without a duration answers. Spy and sanctions cards pass through here as
    // well, so their classes must override `ActiveOrderDuration` too.
    Assert::Fatal(card.ActiveOrderDuration() != -1, "ActiveOrderDuration not overridden");
    _duration.Set(card.ActiveOrderDuration());
}

std::unique_ptr<CardGame> SpyCardSettingsVM::CreateCardGame() const {
    auto spy = std::make_unique<CardGameSpy>();
    FillCommon(*spy);
    spy->Duration = Duration();
    spy->CanSpyOnNeutral = _spyOnNeutral.Get();
    return spy;
}

void SpyCardSettingsVM::SetValues(const CardGame& card) {
    DurationCardSettingsVM::SetValues(card);
    // The reference form of `dynamic_cast` throws `std::bad_cast` for another kind of card; by
    // then the common numbers and the duration have already been set.
    _spyOnNeutral.Set(dynamic_cast<const CardGameSpy&>(card).CanSpyOnNeutral);
}

// The emergency blockade is stored as `CardGameAbandon`, the blockade as `CardGameBlockade`; both
// take their factor from the same control.
std::unique_ptr<CardGame> MultiplierCardSettingsVM::CreateCardGame() const {
    std::unique_ptr<CardGame> card;
    if (CardID == CardType::EmergencyBlockade.CardID) {
        auto abandon = std::make_unique<CardGameAbandon>();
        abandon->MultiplyAmount = _multiplier.Get();
        card = std::move(abandon);
    } else if (CardID == CardType::Blockade.CardID) {
        auto blockade = std::make_unique<CardGameBlockade>();
        blockade->MultiplyAmount = _multiplier.Get();
        card = std::move(blockade);
    } else {
        throw std::logic_error("Wrong card type");
    }
    FillCommon(*card);
    return card;
}

void MultiplierCardSettingsVM::SetValues(const CardGame& card) {
    GenericCardSettingsVM::SetValues(card);
    // Goes by the class of the record and not by `CardID`, using pointer casts so that a mismatch
    // gives null and falls through to the next test.
    if (const auto* abandon = dynamic_cast<const CardGameAbandon*>(&card)) {
        _multiplier.Set(abandon->MultiplyAmount);
    } else if (const auto* blockade = dynamic_cast<const CardGameBlockade*>(&card)) {
        _multiplier.Set(blockade->MultiplyAmount);
    } else {
        throw std::logic_error("Wrong card type");
    }
}

std::unique_ptr<CardGame> SanctionsCardSettingVM::CreateCardGame() const {
    auto sanctions = std::make_unique<CardGameSanctions>();
    FillCommon(*sanctions);
    sanctions->Duration = Duration();
    // Passed on without scaling, here and in `SetValues`: 0.5 in the control is 0.5 in the record.
    // `CardSettingsVM::CheckOwnValues` accepts -1 to 1.
    sanctions->Percentage = _multiplier.Get();
    return sanctions;
}

void SanctionsCardSettingVM::SetValues(const CardGame& card) {
    DurationCardSettingsVM::SetValues(card);
    _multiplier.Set(dynamic_cast<const CardGameSanctions&>(card).Percentage);
}

std::unique_ptr<CardGame> ReinforcementCardSettingsVM::CreateCardGame() const {
    auto reinforcement = std::make_unique<CardGameReinforcement>();
    FillCommon(*reinforcement);
    reinforcement->Mode = _mode.Get();
    // The number that the mode doesn't use is written as 0, whatever its control holds, because
    // `CardSettingsVM::CheckOwnValues` asserts it. Fixed with 10 armies gives `FixedArmies` 10 and
    // `ProgressivePercentage` 0.
    if (reinforcement->Mode == ReinforcementCardMode::Fixed) {
        reinforcement->ProgressivePercentage = 0;
        reinforcement->FixedArmies = _fixedArmies.Get();
    } else {
        reinforcement->ProgressivePercentage = _progressivePercentage.Get();
        reinforcement->FixedArmies = 0;
    }
    return reinforcement;
}

void ReinforcementCardSettingsVM::SetValues(const CardGame& card) {
    GenericCardSettingsVM::SetValues(card);
    const auto& reinforcement = dynamic_cast<const CardGameReinforcement&>(card);
    _mode.Set(reinforcement.Mode);
    // Only the number of the active mode is shown; the other control keeps its value, so the 0
    // stored for the unused one doesn't overwrite it.
    if (reinforcement.Mode == ReinforcementCardMode::Fixed) {
        _fixedArmies.Set(reinforcement.FixedArmies);
    } else {
        _progressivePercentage.Set(reinforcement.ProgressivePercentage);
    }
}

// Calls exactly one of the factories, and that one must not return null, since the result is
// dereferenced below.
std::unique_ptr<GenericCardSettingsVM> CreateSpecificCardSettingsVM(
    CardIDType cardID, const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createGeneric,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createDuration,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createMultiplier,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createSpy,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createSanctions,
    const std::function<std::unique_ptr<GenericCardSettingsVM>()>& createReinforcement) {
    std::unique_ptr<GenericCardSettingsVM> vm;
    if (cardID == CardType::Reinforcement.CardID) {
        vm = createReinforcement();
    } else if (cardID == CardType::Spy.CardID) {
        vm = createSpy();
    } else if (cardID == CardType::EmergencyBlockade.CardID || cardID == CardType::Blockade.CardID) {
        vm = createMultiplier();
    } else if (cardID == CardType::Diplomacy.CardID || cardID == CardType::Reconnaissance.CardID ||
               cardID == CardType::Surveillance.CardID) {
        vm = createDuration();
    } else if (cardID == CardType::Sanctions.CardID) {
        vm = createSanctions();
    } else {
        vm = createGeneric();
    }
    // The constructors don't take the id, so a factory can't yet use `SetValuesHelper` or the
    // branching `CreateCardGame` on what it makes.
    vm->CardID = cardID;
    return vm;
}

}  // namespace quorvel
