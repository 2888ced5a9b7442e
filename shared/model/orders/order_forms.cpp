// The binary and XML forms of every order and result. Both are fixed: the server speaks the one and saved games hold
// the other.

#include <fmt/ranges.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"

namespace quorvel {
namespace {

// Orders and results use the same attribute name for their kind number. The two never collide,
// because a result has its own nested element.
constexpr const char* kTokenAttribute = "__tk";

std::uint8_t ReadToken(SerializeHelper h) {
    return DefaultXmlForm<std::uint8_t>::Read(h.Xml().Attribute(kTokenAttribute));
}

void WriteToken(SerializeHelper h, std::uint8_t token) {
    h.Attribute(kTokenAttribute, token);
}

// Both the binary and the XML path come through here, so an order never goes on with the result of
// another kind, such as a deployment with the result of an attack.
void RequireMatchingResult(const GameOrder& order, const GameOrderResult& result) {
    if (result.Kind() != order.Kind()) {
        throw FormatError(fmt::format("{} cannot have the result of a {}", OrderTypeName(order.Kind()),
                                      OrderTypeName(result.Kind())));
    }
}

/// Absent luck is an empty text.
struct LuckForm {
    // The test is for presence, not value: a luck of 0 is still written as a number and stays
    // distinct from an absent one.
    static std::string Write(std::optional<float> luck) { return luck ? XmlText::Write(*luck) : ""; }
    static std::optional<float> Read(std::string_view text) {
        return text.empty() ? std::nullopt : std::optional(DefaultXmlForm<float>::Read(text));
    }
};

/// Reads text that is no number as 0.
template <class T>
struct OrZeroForm : DefaultXmlForm<T> {
    // Only reading is lenient. Writing is inherited unchanged from the default form.
    static T Read(std::string_view text) { return T(SharedUtility::ParseOrZero(text)); }
};

/// "1,2,3", or "null" for everyone.
struct ViewersForm {
    using Viewers = std::optional<HashSet<PlayerIDType>>;

    // An empty set is not "null": it is written as an empty text, since there is nothing to join.
    static std::string Write(const Viewers& viewers) {
        return viewers ? fmt::format("{}", fmt::join(*viewers, ",")) : "null";
    }
    static Viewers Read(std::string_view text) {
        // This has to come before the split. Otherwise "null" would be taken for a piece that is
        // no number and become viewer 0.
        if (text == "null") {
            return std::nullopt;
        }
        HashSet<PlayerIDType> viewers;
        for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
            // "3,x,5" gives the viewers 3, 0 and 5. With "x,y" both pieces become 0, and the
            // second is refused below as a duplicate.
            const PlayerIDType viewer = OrZeroForm<PlayerIDType>::Read(piece);
            if (!viewers.insert(viewer).second) {
                throw FormatError(fmt::format("Duplicate key: {}", viewer));
            }
        }
        return viewers;
    }
};

/// The players that a kind's own fields name: those that it targets.
struct PlayerFields : field::Looking {
    // These point into the order that was walked, so they are valid only while that order lives.
    std::vector<PlayerIDType*> Players;

    template <class T, class... Option>
    void operator()(const char*, T& field, const Option&...) {
        // The type must match exactly. An optional player or a collection of players is passed
        // over, as are all other fields.
        if constexpr (std::same_as<T, PlayerIDType>) {
            Players.push_back(&field);
        }
    }
};

// Both forms of a pick end here, so neither can be written or read.
[[noreturn]] void RefuseToSerializePick() {
    throw InvalidOperationException("A pick is never serialized as an order");
}

}  // namespace

// What all kinds share. In the binary form it follows the kind's own fields.

void GameOrder::Fields(BinaryIO& io) {
    // The sequence of these calls is the binary layout, so moving one makes existing data
    // unreadable.
    io("PlayerID", PlayerID);
    io("ResultObj", ResultObj);
    io("StandingUpdates", StandingUpdates);
    // An order without a result is valid. When reading, the result has just been filled in above,
    // which is why the check comes after it.
    if (ResultObj) {
        RequireMatchingResult(*this, *ResultObj);
    }
}

// One routine serves both directions. Writing needs an order that exists and carries no standing
// updates. Reading replaces whatever the pointer held with a new order of the kind that the token
// names. From the "pid" attribute on, both directions run the same lines.
void GameOrder::DoSerialize(SerializeHelper h, OrderPtr& order) {
    if (h.IsSerializing()) {
        Assert::Fatal(order, "order is null");
        Assert::Fatal(!order->StandingUpdates,
                      "StandingUpdates should not be present in anything that gets serialized");
        WriteToken(h, order->GetToken());
    } else {
        const std::uint8_t token = ReadToken(h);
        order = CreateFromToken(token);
        // An unknown token yields no order. Stopping here keeps the shared lines below from
        // dereferencing null.
        if (!order) {
            throw InvalidTokenException(token);
        }
    }
    h.Attribute("pid", order->PlayerID);
    // This is the virtual step in which each kind handles its own fields.
    order->DoSerializeGameOrder(h);
    // The result goes into a nested element with its own token, so its kind can be read before its
    // fields.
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
    // The check stands before the fields are handled, because the next call goes by the kind of
    // the result. A mismatch is reported as such and not as some odd field.
    RequireMatchingResult(*this, *ResultObj);
    ResultObj->SerializeResult(h);
}

// A result without fields of its own adds nothing to either form, so such a kind needs no
// override.
void GameOrderResult::Fields(BinaryIO&) {}

void GameOrderResult::SerializeResult(SerializeHelper) {}

// Attacks and transfers.

const XmlAttributeOrder& GameOrderAttackTransfer::XmlOrder() {
    // The static is built on the first call and lives until the program ends, so returning a
    // reference to it is valid. The other XmlOrder methods rely on the same.
    static const XmlAttributeOrder order{.First = {"f", "t", "m", "z", "p", "a"}};
    return order;
}

void GameOrderAttackTransferResult::LuckXml(SerializeHelper h, const char* name, std::optional<float>& luck) {
    h.Attribute(name, luck, LuckForm());
}

const XmlAttributeOrder& GameOrderAttackTransferResult::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"ia", "aak", "dak", "aa", "is", "ol", "dl"}};
    return order;
}

// Placements.

void GameOrderPick::Fields(BinaryIO&) {
    // This replaces the version from ListedOrder, which would have gone through the pick's fields.
    RefuseToSerializePick();
}

void GameOrderPick::DoSerializeGameOrder(SerializeHelper) {
    RefuseToSerializePick();
}

// Orders of the game, its bosses and its mods.

const XmlAttributeOrder& GameOrderBossEvent::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"suid", "BossIndex"}};
    return order;
}

const XmlAttributeOrder& GameOrderCustom::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"Message", "Payload", "OccursInPhaseOpt"}};
    return order;
}

void GameOrderEvent::ResourcesXml(SerializeHelper h, const char* name, std::optional<PlayerResources>& resources) {
    // The form is a dictionary in a dictionary: player, then resource type, then amount. This
    // lambda handles the inner one for a single player.
    const auto amounts = [](SerializeHelper player, ResourceAmounts& each) {
        player.DictionarySS("Resources", each, OrZeroForm<int>(), OrZeroForm<ResourceType>());
    };
    h.NullableDictionarySC(name, resources, amounts, OrZeroForm<PlayerIDType>());
}

void GameOrderEvent::ViewersXml(SerializeHelper h, const char* name, std::optional<HashSet<PlayerIDType>>& viewers) {
    h.Attribute(name, viewers, ViewersForm());
}

const XmlAttributeOrder& GameOrderEvent::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"Message", "VisibleToOpt", "MetadataOpt", "ModID"},
                                         .Children = {"terrMod", "SetResourcesOpt"}};
    return order;
}

// Card plays.

void GameOrderPlayCard::Fields(BinaryIO& io) {
    // For a card play derived directly from GameOrderPlayCard, the binary sequence is its own
    // fields, CardInstanceID, PlayerID, ResultObj and StandingUpdates. The XML goes the other way
    // round: the player, the card instance, then the kind's own fields.
    io("CardInstanceID", CardInstanceID);
    GameOrder::Fields(io);
}

void GameOrderPlayCard::DoSerializeGameOrder(SerializeHelper h) {
    h.Attribute("CardInstanceID", CardInstanceID);
    DoSerializePlayCard(h);
}

// Cards without a target have nothing to add, so the default does nothing.
void GameOrderPlayCard::DoSerializePlayCard(SerializeHelper) {}

// Self is the concrete kind, whose OwnFields lists its fields once. Binary form, equality and the
// search for targeted players all walk that one list, so a field added there takes part in all
// three.
template <class Self, class Base>
void ListedCardPlay<Self, Base>::Fields(BinaryIO& io) {
    static_cast<Self&>(*this).OwnFields(io);
    Base::Fields(io);
}

template <class Self, class Base>
void ListedCardPlay<Self, Base>::DoSerializePlayCard(SerializeHelper h) {
    ListedXml()(h, static_cast<Self&>(*this));
}

// The cast presumes that the other play is of the same kind, so the kinds must be compared before
// this is called.
template <class Self, class Base>
bool ListedCardPlay<Self, Base>::TargetEquals(const GameOrderPlayCard& other) const {
    return FieldsEqual(static_cast<const Self&>(*this), other.As<Self>());
}

// Runs the field list with a visitor that collects instead of one that reads or writes. The caller
// gets pointers into this order and can change the targets in place.
template <class Self, class Base>
std::vector<PlayerIDType*> ListedCardPlay<Self, Base>::TargetPlayers() {
    PlayerFields players;
    static_cast<Self&>(*this).OwnFields(players);
    // A member of a local variable is not moved on return by itself. Without the move the vector
    // would be copied.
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

// The base version is not called because it is empty. A field added to GameOrderResult::Fields
// would not reach the listed results.
template <class Self>
void ListedResult<Self>::Fields(BinaryIO& io) {
    static_cast<Self&>(*this).OwnFields(io);
}

template <class Self>
void ListedResult<Self>::SerializeResult(SerializeHelper h) {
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

// The value to write comes from `armies` and the value read goes to `field`. The copy is there
// because Attribute takes something it can also write to, while `armies` is const.
void AirliftArmiesXml(SerializeHelper h, const char* name, const Armies& armies, std::optional<Armies>& field) {
    Armies text = armies;
    h.Attribute(name, text);
    // Writing must leave the field alone, or an absent value would turn into a present one merely
    // by being saved.
    if (h.IsDeserializing()) {
        field = std::move(text);
    }
}

const XmlAttributeOrder& GameOrderPlayCardAirlift::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"From", "To", "Armies"}};
    return order;
}

// Cards that come and go.

void GameOrderReceiveCard::InstancesXml(SerializeHelper h, const char* name, std::vector<CardInstance>& cards) {
    h.Collection(name, cards, SerializeCardInstance);
}

// Throws in both directions, so a fogged play has no XML form.
void GameOrderPlayCardFogged::DoSerializeGameOrder(SerializeHelper) {
    throw InvalidOperationException("Serialized GameOrderPlayCardFogged");
}

void ActiveCardWoreOff::Fields(BinaryIO& io) {
    // The card is among the listed fields, so it can be checked only after this call.
    ListedOrder::Fields(io);
    if (!Card && io.IsReading()) {
        // Bytes from outside that leave the card out are malformed, not a fault of ours.
        throw FormatError("Card is null");
    }
    // When writing, a missing card is a fault of the program and therefore fatal. Reading has
    // already thrown above.
    Assert::Fatal(Card, "Card is null");
}

void PlayedCardXml(SerializeHelper h, const char* name, std::shared_ptr<const GameOrderPlayCard>& card) {
    h.Element(name, [&card](SerializeHelper element) {
        // DoSerialize takes a pointer to a mutable order, since it can also read. The constness is
        // cast away only to call it.
        OrderPtr play = std::const_pointer_cast<GameOrderPlayCard>(card);
        if (element.IsSerializing()) {
            GameOrder::DoSerialize(element, play);
        } else if (GameOrderPlayCard::Includes(OrderKind{ReadToken(element)})) {
            // The token was looked at first, so an order that is no card play is refused before it
            // is created. DoSerialize then reads the same attribute again.
            GameOrder::DoSerialize(element, play);
            card = play->ShareAs<GameOrderPlayCard>();
        } else {
            throw InvalidTokenException(ReadToken(element));
        }
    });
}

// Compares what the plays contain, not whether they are the same object. Neither may be null.
bool ActiveCardWoreOff::SamePlay(const Play& a, const Play& b) {
    return a->OrderEquals(*b);
}

// The kinds whose own fields are listed.
template class ListedOrder<GameOrderAttackTransfer>;
// The templates' members are defined in this file, so other files can link only to the kinds
// instantiated here. A new kind with listed fields needs a line of its own.
template class ListedOrder<GameOrderDeploy>;
template class ListedOrder<GameOrderPurchase>;
template class ListedOrder<GameOrderPick>;
template class ListedOrder<GameOrderStateTransition>;
template class ListedOrder<GameOrderBossEvent>;
template class ListedOrder<GameOrderCustom>;
template class ListedOrder<GameOrderEvent>;
template class ListedOrder<GameOrderReceiveCard>;
template class ListedOrder<GameOrderDiscard>;
template class ListedOrder<GameOrderPlayCardFogged>;
template class ListedOrder<ActiveCardWoreOff>;
template class ListedResult<GameOrderAttackTransferResult>;
template class ListedResult<GameOrderEventResult>;
template class ListedResult<GameOrderPlayCardAirliftResult>;
template class ListedCardPlay<GameOrderPlayCardSpy>;
template class ListedCardPlay<GameOrderPlayCardReconnaissance>;
template class ListedCardPlay<GameOrderPlayCardSurveillance>;
template class ListedCardPlay<GameOrderPlayCardDiplomacy>;
template class ListedCardPlay<GameOrderPlayCardSanctions>;
template class ListedCardPlay<GameOrderPlayCardGift>;
template class ListedCardPlay<GameOrderPlayCardOnTerritory>;
template class ListedCardPlay<GameOrderPlayCardAirlift>;

}  // namespace quorvel
