#pragma once

#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_plays.hpp"

namespace quorvel {

/// One kind of card: the class of the settings that a game gives it, which names the kind's `CardType`, and the class
/// of the order that plays it.
template <class Settings, class Play>
struct CardKindRow {
    using SettingsClass = Settings;
    using PlayClass = Play;
    static constexpr const CardType& Type = Settings::kType;
};

template <class... Rows>
struct CardKindTable {};

/// Every kind of card, in order of id. `CardType::All()`, the blank settings of a kind (`CardGame::CreateFromToken`)
/// and the card that an order plays are read from it, so that a new kind is a row here beside its own classes.
using CardKinds = CardKindTable<
    CardKindRow<CardGameReinforcement, GameOrderPlayCardReinforcement>, CardKindRow<CardGameSpy, GameOrderPlayCardSpy>,
    CardKindRow<CardGameAbandon, GameOrderPlayCardAbandon>,
    CardKindRow<CardGameOrderPriority, GameOrderPlayCardOrderPriority>,
    CardKindRow<CardGameOrderDelay, GameOrderPlayCardOrderDelay>,
    CardKindRow<CardGameAirlift, GameOrderPlayCardAirlift>, CardKindRow<CardGameGift, GameOrderPlayCardGift>,
    CardKindRow<CardGameDiplomacy, GameOrderPlayCardDiplomacy>,
    CardKindRow<CardGameSanctions, GameOrderPlayCardSanctions>,
    CardKindRow<CardGameReconnaissance, GameOrderPlayCardReconnaissance>,
    CardKindRow<CardGameSurveillance, GameOrderPlayCardSurveillance>,
    CardKindRow<CardGameBlockade, GameOrderPlayCardBlockade>, CardKindRow<CardGameBomb, GameOrderPlayCardBomb>>;

/// Calls `visit(row)` for the rows of `CardKinds` in order, until one answers true; answers whether one did.
template <class Visit>
bool FindCardKind(Visit&& visit) {
    return []<class... Rows>(Visit& v, CardKindTable<Rows...>) { return (v(Rows{}) || ...); }(visit, CardKinds{});
}

}  // namespace quorvel
