// The binary and XML forms of every order and result. Both are fixed: the server speaks the one and saved games hold
// the other.

#include <fmt/ranges.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/records/fields_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"

namespace quorvel {
namespace {

constexpr const char* kTokenAttribute = "__tk";

std::uint8_t ReadToken(SerializeHelper h) {
    return DefaultXmlForm<std::uint8_t>::Read(h.Xml().Attribute(kTokenAttribute));
}

void WriteToken(SerializeHelper h, std::uint8_t token) {
    h.Attribute(kTokenAttribute, token);
}

void RequireMatchingResult(const GameOrder& order, const GameOrderResult& result) {
    if (result.Kind() != order.Kind()) {
        throw FormatError(fmt::format("{} cannot have the result of a {}", OrderTypeName(order.Kind()),
                                      OrderTypeName(result.Kind())));
    }
}

/// Absent luck is an empty text.
struct LuckForm {
    static std::string Write(std::optional<float> luck) { return luck ? XmlText::Write(*luck) : ""; }
    static std::optional<float> Read(std::string_view text) {
        return text.empty() ? std::nullopt : std::optional(DefaultXmlForm<float>::Read(text));
    }
};

/// Reads text that is no number as 0.
template <class T>
struct OrZeroForm : DefaultXmlForm<T> {
    static T Read(std::string_view text) { return T(SharedUtility::ParseOrZero(text)); }
};

/// "1,2,3", or "null" for everyone.
struct ViewersForm {
    using Viewers = std::optional<HashSet<PlayerIDType>>;

    static std::string Write(const Viewers& viewers) {
        return viewers ? fmt::format("{}", fmt::join(*viewers, ",")) : "null";
    }
    static Viewers Read(std::string_view text) {
        if (text == "null") {
            return std::nullopt;
        }
        HashSet<PlayerIDType> viewers;
        for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
            const PlayerIDType viewer = OrZeroForm<PlayerIDType>::Read(piece);
            if (!viewers.insert(viewer).second) {
                throw FormatError(fmt::format("Duplicate key: {}", viewer));
            }
        }
        return viewers;
    }
};

/// An airlift keeps its armies in one of two fields. XML holds whichever applies, and reads into the newer one.
void AirliftArmiesAttribute(SerializeHelper h, const char* name, Armies armies, std::optional<Armies>& field) {
    h.Attribute(name, armies);
    if (h.IsDeserializing()) {
        field = std::move(armies);
    }
}

/// The players that a kind's own fields name: those that it targets.
struct PlayerFields : field::Looking {
    std::vector<PlayerIDType*> Players;

    template <class T, class... Option>
    void operator()(const char*, T& field, const Option&...) {
        if constexpr (std::same_as<T, PlayerIDType>) {
            Players.push_back(&field);
        }
    }
};

[[noreturn]] void RefuseToSerializePick() {
    throw InvalidOperationException("A pick is never serialized as an order");
}

}  // namespace

// What all kinds share. In the binary form it follows the kind's own fields.

void GameOrder::Fields(BinaryIO& io) {
    io("PlayerID", PlayerID);
    io("ResultObj", ResultObj);
    io("StandingUpdates", StandingUpdates);
    if (ResultObj) {
        RequireMatchingResult(*this, *ResultObj);
    }
}

void GameOrder::DoSerialize(SerializeHelper h, OrderPtr& order) {
    if (h.IsSerializing()) {
        Assert::Fatal(order, "order is null");
        Assert::Fatal(!order->StandingUpdates,
                      "StandingUpdates should not be present in anything that gets serialized");
        WriteToken(h, order->GetToken());
    } else {
        const std::uint8_t token = ReadToken(h);
        order = CreateFromToken(token);
        if (!order) {
            throw InvalidTokenException(token);
        }
    }
    h.Attribute("pid", order->PlayerID);
    order->DoSerializeGameOrder(h);
    h.ElementIf("rslt", order->ResultsKnown(), [&](SerializeHelper result) { order->DoSerializeResult(result); });
}

void GameOrder::DoSerializeResult(SerializeHelper h) {
    if (h.IsSerializing()) {
        WriteToken(h, ResultObj->GetToken());
    } else {
        const std::uint8_t token = ReadToken(h);
        ResultObj = GameOrderResult::CreateFromToken(token);
        if (!ResultObj) {
            throw InvalidTokenException(token);
        }
    }
    RequireMatchingResult(*this, *ResultObj);
    ResultObj->SerializeResult(h);
}

void GameOrderResult::Fields(BinaryIO&) {}

void GameOrderResult::SerializeResult(SerializeHelper) {}

// Attacks and transfers.

void GameOrderAttackTransfer::Fields(BinaryIO& io) {
    io("AttackTeammates", AttackTeammates);
    io("AttackTransfer", AttackTransfer);
    io("ByPercent", ByPercent);
    io("From", From);
    io("NumArmies", NumArmies, Bare);
    io("To", To, Bare);
    GameOrder::Fields(io);
}

void GameOrderAttackTransfer::DoSerializeGameOrder(SerializeHelper h) {
    Assert::Fatal(!NumArmies.Fogged(), "Fogged armies should never be serialized");
    h.Attribute("f", From);
    h.Attribute("t", To);
    h.Attribute("m", AttackTransfer);
    h.Attribute("z", AttackTeammates);
    h.Attribute("p", ByPercent);
    h.Attribute("a", NumArmies);
}

void GameOrderAttackTransferResult::Fields(BinaryIO& io) {
    io("ActualArmies", ActualArmies, Bare);
    io("AttackingArmiesKilled", AttackingArmiesKilled, Bare);
    io("DamageToSpecialUnits", DamageToSpecialUnits);
    io("DefendingArmiesKilled", DefendingArmiesKilled, Bare);
    io("DefenseLuck", DefenseLuck);
    io("IsAttack", IsAttack);
    io("IsSuccessful", IsSuccessful);
    io("OffenseLuck", OffenseLuck);
}

void GameOrderAttackTransferResult::SerializeResult(SerializeHelper h) {
    Assert::Fatal(!AttackingArmiesKilled.Fogged() && !DefendingArmiesKilled.Fogged() && !ActualArmies.Fogged());
    h.Attribute("ia", IsAttack);
    h.Attribute("aak", AttackingArmiesKilled);
    h.Attribute("dak", DefendingArmiesKilled);
    h.Attribute("aa", ActualArmies);
    h.Attribute("is", IsSuccessful);
    h.Attribute("ol", OffenseLuck, LuckForm());
    h.Attribute("dl", DefenseLuck, LuckForm());
    if (h.IsSerializing() || h.Xml().FindChild("DamageToSpecialUnits")) {
        h.DictionarySS("DamageToSpecialUnits", DamageToSpecialUnits);
    }
}

// Placements.

void GameOrderPurchase::Fields(BinaryIO& io) {
    io("BuildCities", BuildCities);
    GameOrder::Fields(io);
}

void GameOrderPurchase::DoSerializeGameOrder(SerializeHelper h) {
    h.DictionarySS("BuildCities", BuildCities);
}

void GameOrderPick::Fields(BinaryIO&) {
    RefuseToSerializePick();
}

void GameOrderPick::DoSerializeGameOrder(SerializeHelper) {
    RefuseToSerializePick();
}

// Orders of the game, its bosses and its mods.

void GameOrderBossEvent::Fields(BinaryIO& io) {
    io("BossIndex", BossIndex);
    io("ModifyTerritories", ModifyTerritories);
    io("SpecialUnitID", SpecialUnitID);
    GameOrder::Fields(io);
}

void GameOrderBossEvent::DoSerializeGameOrder(SerializeHelper h) {
    h.Attribute("suid", SpecialUnitID);
    h.Attribute("BossIndex", BossIndex);
    h.Collection("terrMod", ModifyTerritories);
}

void GameOrderCustom::Fields(BinaryIO& io) {
    io("CostOpt", CostOpt);
    io("Message", Message);
    io("OccursInPhaseOpt", OccursInPhaseOpt);
    io("Payload", Payload);
    GameOrder::Fields(io);
}

void GameOrderCustom::DoSerializeGameOrder(SerializeHelper h) {
    h.Attribute("Message", Message);
    h.Attribute("Payload", Payload);
    h.NullableAttribute("OccursInPhaseOpt", OccursInPhaseOpt);
    h.NullableDictionarySS("CostOpt", CostOpt);
}

void GameOrderEvent::Fields(BinaryIO& io) {
    io("Message", Message);
    io("MetadataOpt", MetadataOpt);
    io("ModID", ModID);
    io("SetResourceOpt", SetResourceOpt);
    io("TerritoryModifications", TerritoryModifications);
    io("VisibleToOpt", VisibleToOpt);
    GameOrder::Fields(io);
}

void GameOrderEvent::DoSerializeGameOrder(SerializeHelper h) {
    const auto resources = [](SerializeHelper player, ResourceAmounts& amounts) {
        player.DictionarySS("Resources", amounts, OrZeroForm<int>(), OrZeroForm<ResourceType>());
    };
    h.Attribute("Message", Message);
    h.Attribute("VisibleToOpt", VisibleToOpt, ViewersForm());
    h.Collection("terrMod", TerritoryModifications);
    h.NullableDictionarySC("SetResourcesOpt", SetResourceOpt, resources, OrZeroForm<PlayerIDType>());
    h.NullableAttribute("MetadataOpt", MetadataOpt);
    h.NullableAttribute("ModID", ModID);
}

void GameOrderEventResult::Fields(BinaryIO& io) {
    io("MetadataOpt", MetadataOpt);
}

void GameOrderEventResult::SerializeResult(SerializeHelper h) {
    h.NullableAttribute("MetadataOpt", MetadataOpt);
}

// Card plays.

void GameOrderPlayCard::Fields(BinaryIO& io) {
    io("CardInstanceID", CardInstanceID);
    GameOrder::Fields(io);
}

void GameOrderPlayCard::DoSerializeGameOrder(SerializeHelper h) {
    h.Attribute("CardInstanceID", CardInstanceID);
    DoSerializePlayCard(h);
}

void GameOrderPlayCard::DoSerializePlayCard(SerializeHelper) {}

template <class Self, class Base>
std::string ListedCardPlay<Self, Base>::ToString() const {
    return fmt::format("{}: {}", GameOrderPlayCard::ToString(), FieldsText(static_cast<const Self&>(*this)));
}

template <class Self, class Base>
void ListedCardPlay<Self, Base>::Fields(BinaryIO& io) {
    static_cast<Self&>(*this).OwnFields(io);
    Base::Fields(io);
}

template <class Self, class Base>
void ListedCardPlay<Self, Base>::DoSerializePlayCard(SerializeHelper h) {
    ListedXml()(h, static_cast<Self&>(*this));
}

template <class Self, class Base>
bool ListedCardPlay<Self, Base>::TargetEquals(const GameOrderPlayCard& other) const {
    return FieldsEqual(static_cast<const Self&>(*this), other.As<Self>());
}

template <class Self, class Base>
std::vector<PlayerIDType*> ListedCardPlay<Self, Base>::TargetPlayers() {
    PlayerFields players;
    static_cast<Self&>(*this).OwnFields(players);
    return std::move(players.Players);
}

template <class Self>
void ListedOrder<Self>::Fields(BinaryIO& io) {
    static_cast<Self&>(*this).OwnFields(io);
    GameOrder::Fields(io);
}

template <class Self>
bool ListedOrder<Self>::OrderEqualsSpecific(const GameOrder& other) const {
    return FieldsEqual(static_cast<const Self&>(*this), other.As<Self>());
}

template <class Self>
void ListedOrder<Self>::DoSerializeGameOrder(SerializeHelper h) {
    ListedXml()(h, static_cast<Self&>(*this));
}

const XmlAttributeOrder& GameOrderDeploy::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"do", "a", "f"}};
    return order;
}

const XmlAttributeOrder& GameOrderStateTransition::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"NewState", "IntoAI", "TakingFromAI"}};
    return order;
}

// The kinds whose own fields are listed.
template class ListedOrder<GameOrderDeploy>;
template class ListedOrder<GameOrderDiscard>;
template class ListedOrder<GameOrderStateTransition>;
template class ListedCardPlay<GameOrderPlayCardSpy>;
template class ListedCardPlay<GameOrderPlayCardReconnaissance>;
template class ListedCardPlay<GameOrderPlayCardSurveillance>;
template class ListedCardPlay<GameOrderPlayCardDiplomacy>;
template class ListedCardPlay<GameOrderPlayCardSanctions>;
template class ListedCardPlay<GameOrderPlayCardGift>;
template class ListedCardPlay<GameOrderPlayCardOnTerritory>;

void GameOrderPlayCardAirlift::Fields(BinaryIO& io) {
    io("ArmiesToAirlift", ArmiesToAirlift);
    io("FromTerritoryID", FromTerritoryID);
    io("NumArmies", NumArmies);
    io("ToTerritoryID", ToTerritoryID);
    GameOrderPlayCard::Fields(io);
}

void GameOrderPlayCardAirlift::DoSerializePlayCard(SerializeHelper h) {
    h.Attribute("From", FromTerritoryID);
    h.Attribute("To", ToTerritoryID);
    AirliftArmiesAttribute(h, "Armies", Armies(), ArmiesToAirlift);
}

void GameOrderPlayCardAirliftResult::Fields(BinaryIO& io) {
    io("ActualArmies", ActualArmies);
    io("ArmiesAirlifted", ArmiesAirlifted);
}

void GameOrderPlayCardAirliftResult::SerializeResult(SerializeHelper h) {
    AirliftArmiesAttribute(h, "ActualArmies", GetArmiesAirlifted(), ArmiesAirlifted);
}

// Cards that come and go.

void SerializeCardInstance(SerializeHelper h, CardInstance& card) {
    h.Attribute("ID", card.ID);
    h.Attribute("CardID", card.CardID);
    if (card.CardID == CardType::Reinforcement.CardID) {
        h.Attribute("Armies", h.IsSerializing() ? card.Armies.value() : card.Armies.emplace());
    }
}

void GameOrderReceiveCard::Fields(BinaryIO& io) {
    io("CardIDs", CardIDs);
    io("InstancesCreated", InstancesCreated);
    GameOrder::Fields(io);
}

void GameOrderReceiveCard::DoSerializeGameOrder(SerializeHelper h) {
    h.DictionarySS("CardIDs", CardIDs);
    h.Collection("InstancesCreated", InstancesCreated, SerializeCardInstance);
}

void GameOrderPlayCardFogged::Fields(BinaryIO& io) {
    io("CardInstanceID", CardInstanceID);
    GameOrder::Fields(io);
}

void GameOrderPlayCardFogged::DoSerializeGameOrder(SerializeHelper) {
    throw InvalidOperationException("Serialized GameOrderPlayCardFogged");
}

// Both forms check the nested order's kind before they read it, or wore-off orders could nest without end.

void ActiveCardWoreOff::Fields(BinaryIO& io) {
    io("Card", Card);
    Assert::Fatal(Card, "Card is null");
    GameOrder::Fields(io);
}

void ActiveCardWoreOff::DoSerializeGameOrder(SerializeHelper h) {
    h.Element("Card", [this](SerializeHelper card) {
        OrderPtr play = std::const_pointer_cast<GameOrderPlayCard>(Card);
        if (card.IsSerializing()) {
            DoSerialize(card, play);
        } else if (GameOrderPlayCard::Includes(OrderKind{ReadToken(card)})) {
            DoSerialize(card, play);
            Card = play->ShareAs<GameOrderPlayCard>();
        } else {
            throw InvalidTokenException(ReadToken(card));
        }
    });
}

}  // namespace quorvel
