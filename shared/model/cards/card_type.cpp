/*
 * Finds a card's row by a linear search over the table. KindOf goes through GetByID, so an id
 * without a row throws instead of becoming a CardKind that no switch covers.
 */
#include "shared/model/cards/card_type.hpp"

#include <algorithm>
#include <stdexcept>

#include "shared/foundation/text/unicode.hpp"

namespace quorvel {

std::string_view CardType::AorAn() const {
    return SharedUtility::IsVowel(Name.front()) ? "an" : "a";
}

const CardType& CardType::GetByID(CardIDType cardID) {
    const auto type = std::ranges::find(All(), cardID, &CardType::CardID);
    if (type == All().end()) {
        throw std::invalid_argument(fmt::format("CardID {} invalid", cardID));
    }
    return *type;
}

CardKind CardType::KindOf(CardIDType cardID) {
    return static_cast<CardKind>(GetByID(cardID).CardID.GetValue());
}

}  // namespace quorvel
