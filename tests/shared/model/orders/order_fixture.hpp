#pragma once

#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test::orders {

inline constexpr PlayerIDType kNeutral{0}, kAnn{1}, kBob{2}, kCat{3}, kDan{4};

/// A GUID that is all zeros but for its last byte.
Guid NumberedGuid(int number);
CardInstanceIDType CardNumber(int number);

template <class Order, class... Arguments>
std::shared_ptr<Order> Make(Arguments... arguments) {
    return std::make_shared<Order>(std::move(arguments)...);
}

std::shared_ptr<GameOrderAttackTransfer> Move(PlayerIDType player, int from, int to, int armies,
                                              AttackTransferEnum mode = AttackTransferEnum::AttackTransfer);

/// The order, given an empty result if it has none.
OrderPtr Resolved(OrderPtr order);

/// One order of each kind that has a token, in the order of the tokens, all by Ann and unresolved. The card is
/// number 1.
OrderList OneOfEachKind();

inline auto FailsWith(const std::string& start) {
    return testing::ThrowsMessage<std::exception>(testing::StartsWith(start));
}

/// Ann and Bob, a team, against Cat; Dan is out. Every card is in play, in three pieces. The rows of the map are its
/// bonuses, "B1" to "B3", and each territory, "T1" to "T9", holds ten armies:
///
///     Ann  Ann  Cat
///     Bob   -   Cat
///      -    -   Cat
struct OrderGame {
    OrderGame();

    TerritoryStanding& At(int territory) { return Standing.Territories.at(Tid(territory)); }
    /// "Ann 10", "- 3+1" for three neutral armies and a special unit, "Cat ?" for fogged armies.
    std::string Shown(int territory);
    void Fog(int territory, StandingFogLevel level);
    /// Puts a new whole card into the player's hand. A Reinforcement card is worth four armies.
    CardInstanceIDType Give(PlayerIDType player, const CardType& type);
    int& Pieces(PlayerIDType player, const CardType& type) { return Standing.CardsOf(player).Pieces[type.CardID]; }
    void AddMod();
    void Apply(const OrderPtr& order, int turnNumber = 5) { Resolved(order)->ApplyResults(Game, Standing, turnNumber); }

    template <class Kind>
    Kind& Card() {
        return dynamic_cast<Kind&>(*Settings->Cards.at(Kind::kCardID));
    }

    GameZk Game;
    GameStanding Standing;
    /// Linked to the game, and still open to change.
    std::shared_ptr<GameSettings> Settings;
};

class OrderTest : public testing::Test, public OrderGame {};

/// A mod's unit that may be given away and flown to a teammate.
SpecialUnitPtr Pet(PlayerIDType owner);

}  // namespace quorvel::test::orders
