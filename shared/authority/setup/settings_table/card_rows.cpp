#include <stdexcept>

#include "shared/authority/setup/settings_table/row_support.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel::CreateSettingRows {
namespace {

constexpr int kMaxInitialCardsOfOneKind = 50;
constexpr double kMaxMultiplyAmount = 500;
constexpr double kMinSanctionsPercentage = -10;
constexpr int kMaxCardsPerTurn = 1000;

void CheckCommonValues(const CardGame& card, const GameSettingsBase& settings, const CheckComplianceArgs& args) {
    Require(card.NumPieces >= 1, ErrorTypes::NumPiecesCannotBeLessThanOne);
    RequireFinite(card.Weight, ErrorTypes::CardGameWeightMustBeANumber);
    Require(card.Weight >= 0, ErrorTypes::CannotPassNegativeWeight);
    Require(card.MinimumPiecesPerTurn >= 0, ErrorTypes::CannotPassNegativeMinimumPieces);
    Require(card.InitialPieces >= 0, ErrorTypes::CannotPassNegativeInitialPieces);
    Require(card.InitialPieces / card.NumPieces <= kMaxInitialCardsOfOneKind,
            ErrorTypes::CannotHaveMoreThan50InitialCardsOfOneType);
    // A card that nobody can ever get only makes sense where a mod or the single-player game hands it out.
    const bool unreachable = card.Weight == 0 && card.MinimumPiecesPerTurn == 0 && card.InitialPieces == 0;
    Require(!(unreachable && args.IsMultiPlayer && !settings.HasMods()),
            ErrorTypes::CannotPassZeroWeightAndMinimumAndInitial);
}

void CheckReinforcement(const CardGameReinforcement& card) {
    Require(card.ID == CardType::Reinforcement.CardID, ErrorTypes::InvalidCardID);
    switch (card.Mode) {
        case ReinforcementCardMode::Fixed:
            Require(card.FixedArmies >= 1, ErrorTypes::ArmiesForTurnInCannotBeLessThanOne);
            Require(!(card.ProgressivePercentage > 0), ErrorTypes::ReinforcementCardParametersInvalid);
            return;
        case ReinforcementCardMode::ProgressiveByNumberOfTerritories:
        case ReinforcementCardMode::ProgressiveByTurnNumber:
            RequireFinite(card.ProgressivePercentage, ErrorTypes::ProgressiveRateMustBeANumber);
            Require(card.ProgressivePercentage >= 0, ErrorTypes::ReinforcementCardPercentageMustBePositive);
            Require(card.FixedArmies < 1, ErrorTypes::ReinforcementCardParametersInvalid);
            return;
    }
    throw std::logic_error("Need handler");
}

void CheckMultiplier(double amount, ErrorTypes notANumber, ErrorTypes negative, ErrorTypes tooBig) {
    RequireFinite(amount, notANumber);
    Require(amount >= 0, negative);
    Require(amount <= kMaxMultiplyAmount, tooBig);
}

void CheckDuration(int duration) {
    Require(duration > 0, ErrorTypes::DurationCannotBeLessThanOne);
}

/// The right and the values of the kind of the stored card; the row only picks which card is looked at. The switch
/// names every kind, so that a new one cannot be left unchecked. The kind is the card's class, whatever its id says.
Outcome CheckKind(const CardGame& card, const CheckComplianceArgs& args) {
    const auto locked = [&](PlayerFlags flag, ErrorTypes error) -> Outcome {
        return LockedUnless(Skip(args) || args.HasFlag(flag), error);
    };
    switch (static_cast<CardKind>(card.GetToken())) {
        case CardKind::Reinforcement: CheckReinforcement(static_cast<const CardGameReinforcement&>(card)); break;
        case CardKind::EmergencyBlockade:
            if (auto missing = locked(PlayerFlags::CanUseAbandonCard, ErrorTypes::AbandonCardLocked)) {
                return missing;
            }
            CheckMultiplier(static_cast<const CardGameAbandon&>(card).MultiplyAmount,
                            ErrorTypes::AbandonMultiplyPercentMustBeANumber,
                            ErrorTypes::AbandonMultipleMustBeGreaterThanZero,
                            ErrorTypes::AbandonMultiplyPercentMustBeLessThan500);
            break;
        case CardKind::Blockade:
            if (auto missing = locked(PlayerFlags::CanUseBlockadeCard, ErrorTypes::BlockadeCardLocked)) {
                return missing;
            }
            CheckMultiplier(static_cast<const CardGameBlockade&>(card).MultiplyAmount,
                            ErrorTypes::BlockadeMultiplyPercentMustBeANumber,
                            ErrorTypes::BlockadeMultipleMustBeGreaterThanZero,
                            ErrorTypes::BlockadeMultiplyPercentMustBeLessThan500);
            break;
        case CardKind::Diplomacy:
            if (auto missing = locked(PlayerFlags::CanUseDiplomacyCard, ErrorTypes::DiplomacyCardLocked)) {
                return missing;
            }
            CheckDuration(card.ActiveOrderDuration());
            break;
        case CardKind::Reconnaissance:
        case CardKind::Surveillance:
        case CardKind::Spy:
            if (auto missing = locked(PlayerFlags::CanUseSpyLikeCards, ErrorTypes::SpyLikeCardsLocked)) {
                return missing;
            }
            CheckDuration(card.ActiveOrderDuration());
            break;
        case CardKind::Sanctions: {
            if (auto missing = locked(PlayerFlags::CanUseSanctionsCard, ErrorTypes::SanctionsCardLocked)) {
                return missing;
            }
            const auto& sanctions = static_cast<const CardGameSanctions&>(card);
            RequireFinite(sanctions.Percentage, ErrorTypes::SanctionsPercentageMustBeANumber);
            Require(sanctions.Percentage <= 1, ErrorTypes::CannotMakeSanctionsMoreThanOneHundredPercent);
            Require(sanctions.Percentage >= kMinSanctionsPercentage, ErrorTypes::CannotMakeSanctionPercentTooSmall);
            CheckDuration(sanctions.Duration);
            break;
        }
        case CardKind::Airlift: return locked(PlayerFlags::CanUseAirliftCard, ErrorTypes::AirliftCardLocked);
        case CardKind::Gift: return locked(PlayerFlags::CanUseGiftCard, ErrorTypes::GiftCardLocked);
        case CardKind::OrderDelay:
        case CardKind::OrderPriority:
            return locked(PlayerFlags::CanUseOrderPriorityAndOrderDelayCards,
                          ErrorTypes::OrderPriorityAndOrderDelayCardsLocked);
        case CardKind::Bomb:
            return LockedUnless(Skip(args) || args.HasFlag(PlayerFlags::CanUseBombCard) || args.IsAPI,
                                ErrorTypes::BombCardLocked);
    }
    return std::nullopt;
}

ComplianceRule ValidateCard(const CardType& type) {
    return [&type](GameSettingsBase& settings, const CheckComplianceArgs& args) -> Outcome {
        const auto entry = settings.Cards.find(type.CardID);
        if (entry == settings.Cards.end() || !entry->second) {
            return std::nullopt;
        }
        CheckCommonValues(*entry->second, settings, args);
        return CheckKind(*entry->second, args);
    };
}

Outcome MaxCardsHoldRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    Require(settings.MaxCardsHold >= 0, ErrorTypes::MaxCardsHoldCannotBeNegative);
    return std::nullopt;
}

Outcome CardsPerTurnRule(GameSettingsBase& settings, const CheckComplianceArgs&) {
    const int perTurn = settings.NumberOfCardsToReceiveEachTurn;
    Require(perTurn >= 0, ErrorTypes::NumberOfCardsPerTurnCannotBeLessThanZero);
    Require(perTurn <= kMaxCardsPerTurn, ErrorTypes::NumberOfCardsPerTurnCannotBeGreaterThan1000);
    Require(perTurn >= CreateSettingRows::MinimumPiecesPerTurn(settings),
            ErrorTypes::CannotPassMinimumPiecesPerTurnGreaterThanPiecesReceivedPerTurn);
    return std::nullopt;
}

void AddCard(std::vector<CreateSettingInfo>& rows, std::string id, const CardType& type,
             std::optional<PlayerFlags> flag) {
    CreateSettingInfo::AccessPredicate access = flag ? WithFlag(*flag) : CreateSettingInfo::AccessPredicate(Everyone);
    CreateSettingInfo::Revert revert;
    if (flag) {
        revert = [&type](GameTemplate& t) { t.Cards.erase(type.CardID); };
    }
    rows.emplace_back(std::move(id), std::string(type.Name), Category::Card, std::move(access), ValidateCard(type),
                      std::move(revert));
}

}  // namespace

long long MinimumPiecesPerTurn(const GameSettingsBase& settings) {
    long long sum = 0;
    for (const auto& card : Values(settings.Cards)) {
        if (card) {
            sum += card->MinimumPiecesPerTurn;
        }
    }
    return sum;
}

void AddCardSettings(std::vector<CreateSettingInfo>& rows) {
    AddCard(rows, "ReinforcementCard", CardType::Reinforcement, std::nullopt);
    AddCard(rows, "SpyCard", CardType::Spy, PlayerFlags::CanUseSpyLikeCards);
    AddCard(rows, "AbandonCard", CardType::EmergencyBlockade, PlayerFlags::CanUseAbandonCard);
    AddCard(rows, "OrderPriorityCard", CardType::OrderPriority, PlayerFlags::CanUseOrderPriorityAndOrderDelayCards);
    AddCard(rows, "OrderDelayCard", CardType::OrderDelay, PlayerFlags::CanUseOrderPriorityAndOrderDelayCards);
    AddCard(rows, "AirliftCard", CardType::Airlift, PlayerFlags::CanUseAirliftCard);
    AddCard(rows, "GiftCard", CardType::Gift, PlayerFlags::CanUseGiftCard);
    AddCard(rows, "DiplomacyCard", CardType::Diplomacy, PlayerFlags::CanUseDiplomacyCard);
    AddCard(rows, "SanctionsCard", CardType::Sanctions, PlayerFlags::CanUseSanctionsCard);
    AddCard(rows, "ReconnaissanceCard", CardType::Reconnaissance, PlayerFlags::CanUseSpyLikeCards);
    AddCard(rows, "SurveillanceCard", CardType::Surveillance, PlayerFlags::CanUseSpyLikeCards);
    AddCard(rows, "BlockadeCard", CardType::Blockade, PlayerFlags::CanUseBlockadeCard);
    AddCard(rows, "BombCard", CardType::Bomb, PlayerFlags::CanUseBombCard);

    rows.emplace_back("MaxCardsHold", "Maximum number of cards you can hold", Category::Card, Everyone,
                      MaxCardsHoldRule);
    rows.emplace_back("NumberOfCardsToReceiveEachTurn", "Number of cards that players receive each turn",
                      Category::Card, Everyone, CardsPerTurnRule);
    rows.emplace_back("CardPlayingsFogged", "Visibility of played cards", Category::Card, Everyone);
    rows.emplace_back("CardsHoldingAndReceivingFogged", "Visibility of opponent's cards", Category::Card, Everyone);
}

}  // namespace quorvel::CreateSettingRows
