#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/singleplayer/saves/sections.hpp"

namespace quorvel::SerializeSPEGame {
namespace {

void DoPlayerCards(SerializeHelper h, PlayerIDType playerID, PlayerCards& cards) {
    if (h.IsDeserializing()) {
        cards.ID = playerID;
    }
    h.DictionarySS("Pieces", cards.Pieces);
    h.DictionarySC("Whole", cards.WholeCards, SerializeCardInstance);
}

void DoActiveCard(SerializeHelper h, ActiveCard& active) {
    h.Attribute("ExpiresAfterTurn", active.ExpiresAfterTurn);
    h.Element("Card", [&](SerializeHelper card) {
        OrderPtr order = std::const_pointer_cast<GameOrderPlayCard>(active.Card);
        GameOrder::DoSerialize(card, order);
        if (card.IsDeserializing()) {
            active.Card = order->ShareAs<GameOrderPlayCard>();
        }
    });
}

void DoTerritoryStanding(SerializeHelper h, TerritoryIDType id, TerritoryStanding& territory) {
    if (h.IsSerializing()) {
        Assert::Fatal(!territory.NumArmies.Fogged() && territory.FogLevel == StandingFogLevel::Visible);
    } else {
        territory.ID = id;
    }
    h.Attribute("o", territory.OwnerPlayerID);
    h.Attribute("a", territory.NumArmies);
    if (HasElement(h, "Structures", territory.Structures != nullptr)) {
        DoShared(h, territory.Structures,
                 [](SerializeHelper owner, StructureCounts& counts) { owner.DictionarySS("Structures", counts); });
    }
}

/// An integer that reads as 0 when it is none.
template <class T>
constexpr XmlForm kIntegerOrZero{
    DefaultXmlForm<T>::Write, [](std::string_view text) { return static_cast<T>(SharedUtility::ParseOrZero(text)); }};

void DoResources(SerializeHelper h, ResourceAmounts& amounts) {
    h.DictionarySS("Resources", amounts, kIntegerOrZero<int>, kIntegerOrZero<ResourceType>);
}

}  // namespace

void DoStanding(SerializeHelper h, GameStanding& standing, bool frozen) {
    if (HasElement(h, "PlayerState", true)) {
        h.DictionarySS("PlayerState", standing.PlayerState);
    }
    h.DictionarySC("Cards", standing.Cards, DoPlayerCards);
    h.Collection("ActiveCards", standing.ActiveCards, DoActiveCard);
    h.Attribute("Frozen", frozen);
    h.Attribute("d_TN", standing.debug_TurnNumber);
    h.Attribute("d_OA", standing.debug_OrdersApplied);
    h.DictionarySC("terrs", standing.Territories, DoTerritoryStanding);
    if (HasElement(h, "Resources", !standing.Resources.empty())) {
        h.DictionarySC("Resources", standing.Resources, DoResources);
    }
    h.NullableAttribute("MetadataOpt", standing.MetadataOpt);
}

}  // namespace quorvel::SerializeSPEGame
