#include "shared/model/orders/card_kinds.hpp"

#include <array>

namespace quorvel {
namespace {

/// The ids are the rows' places, counted from 1, and there is a row for every kind of the table of card types.
template <class... Rows>
constexpr bool InOrderOfID(CardKindTable<Rows...>) {
    int id = 0;
    return ((Rows::Type.CardID.GetValue() == ++id) && ...) && id == kCardKindCount;
}
static_assert(InOrderOfID(CardKinds{}));

/// Null for the kinds of order that play no card.
const CardType* CardPlayedBy(OrderKind kind) {
    const CardType* played = nullptr;
    FindCardKind([&]<class Row>(Row) {
        if (Row::PlayClass::kKind == kind) {
            played = &Row::Type;
        }
        return played != nullptr;
    });
    return played;
}

}  // namespace

std::span<const CardType> CardType::All() {
    static constexpr auto kAll = []<class... Rows>(CardKindTable<Rows...>) {
        return std::array<CardType, sizeof...(Rows)>{Rows::Type...};
    }(CardKinds{});
    return kAll;
}

std::unique_ptr<CardGame> CardGame::CreateFromToken(std::uint8_t token) {
    std::unique_ptr<CardGame> card;
    FindCardKind([&]<class Row>(Row) {
        if (Row::Type.CardID.GetValue() == token) {
            card = std::make_unique<typename Row::SettingsClass>();
        }
        return card != nullptr;
    });
    return card;
}

bool GameOrderPlayCard::Includes(OrderKind kind) {
    return CardPlayedBy(kind) != nullptr;
}

CardIDType GameOrderPlayCard::CardID() const {
    return CardPlayedBy(Kind())->CardID;
}

}  // namespace quorvel
