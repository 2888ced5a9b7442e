/*
 * Translates a turn's orders between the words of a script line and order objects, in both
 * directions. Reading splits the line at blanks, makes an order of each word by `OrderOfWord` and
 * sorts the result by phase; one `Hand` lasts for the whole line, so that two words don't spend
 * the same card. Writing asks `WordOfOrder` for each order and leaves out those without a word. A
 * change to the form of a word has to be made in both functions, since what one writes the other
 * reads.
 */
#include "tools/sim/core/scripted_orders.hpp"

#include <sstream>

#include "shared/ai/common/seat.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel::sim {
namespace {

/// The cards that a word without a target plays.
constexpr std::pair<char, const CardType*> kPlainCards[] = {
    {'R', &CardType::Reinforcement}, {'P', &CardType::OrderPriority}, {'Y', &CardType::OrderDelay}};

/// The cards that a word plays on one territory.
constexpr std::pair<char, const CardType*> kTerritoryCards[] = {
    {'E', &CardType::EmergencyBlockade}, {'B', &CardType::Blockade}, {'O', &CardType::Bomb}};

/// Each word plays the first card of its kind that no earlier word of the line has played.
class Hand {
public:
    explicit Hand(const Seat& seat) : _cards(seat.UnusedCards()) {}

    // An empty result means that no unused card of this kind is left. With two cards of a kind,
    // the first call gives one, the second the other, and the third nothing.
    std::optional<CardInstanceIDType> Take(CardIDType kind) {
        const auto card = std::ranges::find(_cards, kind, &CardInstance::CardID);
        if (card == _cards.end()) {
            return std::nullopt;
        }
        // The ID is copied first, because erasing invalidates `card`.
        const CardInstanceIDType id = card->ID;
        _cards.erase(card);
        return id;
    }

private:
    std::vector<CardInstance> _cards;
};

// A territory that the seat's standing doesn't list gives an empty list, and units of other owners
// are left out.
SpecialUnitList OurUnitsOn(const Seat& seat, TerritoryIDType id) {
    SpecialUnitList units;
    const auto territory = seat.Standing.Territories.find(id);
    if (territory != seat.Standing.Territories.end()) {
        for (const SpecialUnitPtr& unit : territory->second.NumArmies.SpecialUnits()) {
            if (unit->OwnerID == seat.PlayerID) {
                units.push_back(unit);
            }
        }
    }
    return units;
}

// The groups passed here match `\d+`, so they hold at least one digit and no sign.
int Number(const RegexMatch& match, int group) {
    return std::stoi(std::string(match.Group(group)));
}

// Tells two failures apart: a word that fits no form throws, while a readable word whose card
// isn't in the hand gives a null order, which `OrdersOfLine` drops. So "R D45:14" without a
// Reinforcement card still deploys.
OrderPtr OrderOfWord(const Seat& seat, Hand& hand, const std::string& word) {
    static const Regex kDeploy(R"(^D(\d+):(\d+)$)");
    static const Regex kMove(R"(^([ATX])(\d+)>(\d+):(\d+)(%?)(c?)$)");
    static const Regex kAirlift(R"(^L(\d+)>(\d+):(\d+)(c?)$)");
    static const Regex kOnTerritory(R"(^([EBO])(\d+)$)");
    static const Regex kGift(R"(^G(\d+)>(\d+)$)");
    static const Regex kDiscard(R"(^K(\d+)$)");
    const PlayerIDType us = seat.PlayerID;
    const auto unknown = [&] { return UserConsumeableException(fmt::format("No order reads \"{}\"", word)); };
    // None of the patterns below matches a single character, so a one-letter word is a card
    // without a target or nothing.
    if (word.size() == 1) {
        const auto card = std::ranges::find(kPlainCards, word.front(), &std::pair<char, const CardType*>::first);
        if (card == std::end(kPlainCards)) {
            throw unknown();
        }
        const std::optional<CardInstanceIDType> id = hand.Take(card->second->CardID);
        if (!id) {
            return nullptr;
        }
        // `kPlainCards` has let only R, P and Y through, so the default is Y.
        switch (word.front()) {
            case 'R': return std::make_shared<GameOrderPlayCardReinforcement>(*id, us);
            case 'P': return std::make_shared<GameOrderPlayCardOrderPriority>(*id, us);
            default: return std::make_shared<GameOrderPlayCardOrderDelay>(*id, us);
        }
    }
    if (const auto match = kDeploy.Match(word)) {
        // The word names the territory first, but the constructor takes the armies first: "D45:14"
        // passes 14, then 45.
        return std::make_shared<GameOrderDeploy>(us, Number(*match, 2), TerritoryIDType(Number(*match, 1)));
    }
    if (const auto match = kMove.Match(word)) {
        const TerritoryIDType from(Number(*match, 2));
        const char kind = match->Group(1).front();
        // "X45>22:50%c" becomes an attack from 45 to 22 with 50 percent and our special units on
        // 45. The groups for "%" and "c" are empty when the sign is absent.
        return std::make_shared<GameOrderAttackTransfer>(
            us, from, TerritoryIDType(Number(*match, 3)),
            kind == 'T'   ? AttackTransferEnum::Transfer
            : kind == 'X' ? AttackTransferEnum::Attack
                          : AttackTransferEnum::AttackTransfer,
            !match->Group(5).empty(),
            Armies(Number(*match, 4), match->Group(6).empty() ? SpecialUnitList() : OurUnitsOn(seat, from)));
    }
    if (const auto match = kAirlift.Match(word)) {
        const TerritoryIDType from(Number(*match, 1));
        const auto id = hand.Take(CardType::Airlift.CardID);
        return id ? std::make_shared<GameOrderPlayCardAirlift>(
                        *id, us, from, TerritoryIDType(Number(*match, 2)),
                        Armies(Number(*match, 3), match->Group(4).empty() ? SpecialUnitList() : OurUnitsOn(seat, from)))
                  : nullptr;
    }
    if (const auto match = kOnTerritory.Match(word)) {
        const char kind = match->Group(1).front();
        // Can't miss: the pattern admits E, B and O, and the table has a row for each.
        const auto card = std::ranges::find(kTerritoryCards, kind, &std::pair<char, const CardType*>::first);
        const auto id = hand.Take(card->second->CardID);
        const TerritoryIDType target(Number(*match, 2));
        if (!id) {
            return nullptr;
        }
        switch (kind) {
            case 'E': return std::make_shared<GameOrderPlayCardAbandon>(*id, us, target);
            case 'B': return std::make_shared<GameOrderPlayCardBlockade>(*id, us, target);
            default: return std::make_shared<GameOrderPlayCardBomb>(*id, us, target);
        }
    }
    if (const auto match = kGift.Match(word)) {
        const auto id = hand.Take(CardType::Gift.CardID);
        return id ? std::make_shared<GameOrderPlayCardGift>(*id, us, TerritoryIDType(Number(*match, 1)),
                                                            PlayerIDType(Number(*match, 2)))
                  : nullptr;
    }
    if (const auto match = kDiscard.Match(word)) {
        const auto id = hand.Take(CardIDType(Number(*match, 1)));
        return id ? std::make_shared<GameOrderDiscard>(us, *id) : nullptr;
    }
    throw unknown();
}

// Gives an empty text for an order that the format can't say. The general `GameOrderPlayCard` is
// tested after the plays with a target, for which `kPlainCards` has no row.
std::string WordOfOrder(const Seat& seat, const GameOrder& order) {
    if (const auto* deploy = order.TryAs<GameOrderDeploy>()) {
        return fmt::format("D{}:{}", deploy->DeployOn, deploy->NumArmies);
    }
    if (const auto* move = order.TryAs<GameOrderAttackTransfer>()) {
        const char kind = move->AttackTransfer == AttackTransferEnum::Transfer ? 'T'
                          : move->AttackTransfer == AttackTransferEnum::Attack ? 'X'
                                                                               : 'A';
        // The "c" says that special units go along, but not which. On reading, `OurUnitsOn` takes
        // all of ours on the territory, even if this order took just some.
        return fmt::format("{}{}>{}:{}{}{}", kind, move->From, move->To, move->NumArmies.NumArmies(),
                           move->ByPercent ? "%" : "", move->NumArmies.HasSpecialUnits() ? "c" : "");
    }
    if (const auto* airlift = order.TryAs<GameOrderPlayCardAirlift>()) {
        const Armies armies = airlift->Armies();
        return fmt::format("L{}>{}:{}{}", airlift->FromTerritoryID, airlift->ToTerritoryID, armies.NumArmies(),
                           armies.HasSpecialUnits() ? "c" : "");
    }
    if (const auto* onTerritory = order.TryAs<GameOrderPlayCardOnTerritory>()) {
        const CardIDType card = onTerritory->CardID();
        const auto row = std::ranges::find(kTerritoryCards, card, [](const auto& row) { return row.second->CardID; });
        return row == std::end(kTerritoryCards) ? "" : fmt::format("{}{}", row->first, onTerritory->TargetTerritoryID);
    }
    if (const auto* gift = order.TryAs<GameOrderPlayCardGift>()) {
        return fmt::format("G{}>{}", gift->TerritoryID, gift->GiftTo);
    }
    if (const auto* play = order.TryAs<GameOrderPlayCard>()) {
        const CardIDType card = play->CardID();
        const auto row = std::ranges::find(kPlainCards, card, [](const auto& row) { return row.second->CardID; });
        return row == std::end(kPlainCards) ? "" : std::string(1, row->first);
    }
    if (const auto* discard = order.TryAs<GameOrderDiscard>()) {
        // The order names one card and the word its kind, so the kind is looked up here. Reading
        // "K3" back discards the first unused card of kind 3, which may be a different one.
        const auto card = std::ranges::find(seat.Cards, discard->CardInstanceID, &CardInstance::ID);
        return card == seat.Cards.end() ? "" : fmt::format("K{}", card->CardID);
    }
    return "";
}

}  // namespace

// The order of the words decides which cards are taken. After the stable sort it holds only within
// a phase.
OrderList OrdersOfLine(const Seat& seat, std::string_view line) {
    Hand hand(seat);
    OrderList orders;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;) {
        if (OrderPtr order = OrderOfWord(seat, hand, word)) {
            orders.push_back(std::move(order));
        }
    }
    // Orders go in the order of the phases that they happen in.
    std::ranges::stable_sort(orders, {}, [](const OrderPtr& order) { return order->OccursInPhase(); });
    return orders;
}

// Adds to `skipped` without resetting it, so one counter can run over several lines.
std::string LineOfOrders(const Seat& seat, const OrderList& orders, int* skipped) {
    std::string line;
    for (const OrderPtr& order : orders) {
        const std::string word = WordOfOrder(seat, *order);
        if (word.empty()) {
            if (skipped) {
                ++*skipped;
            }
            continue;
        }
        line += line.empty() ? word : " " + word;
    }
    return line;
}

// Turn 0 plays the first line. A turn without orders still needs its own empty line, or the later
// lines would be played too early.
OrderList ScriptedOrders::GetOrders(const BotView& view) {
    if (view.Game.NumberOfTurns >= std::ssize(_turns)) {
        return {};
    }
    return OrdersOfLine(Seat(view), _turns[static_cast<std::size_t>(view.Game.NumberOfTurns)]);
}

}  // namespace quorvel::sim
