/*
 * Copies a played turn and describes its fields once for both binary and XML storage, with private
 * helpers giving the two lists their XML form.
 */
#include "shared/model/game/game_turn.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/xml/id_list_form.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/orders/game_order.hpp"

namespace quorvel {

// The initialisers follow the members' declaration order, so a new field must be added here too or
// copies will hold its default.
GameTurn GameTurn::Clone() const {
    return {SharedUtility::Select(Orders, &GameOrder::Clone), MoveOrder, TurnNumber, TurnTime};
}

template <class IO>
void GameTurn::Fields(IO& io) {
    io("MoveOrder", MoveOrder, XmlWith(MoveOrderXml));
    io("Orders", Orders, XmlWith(OrdersXml));
    io("TurnNumber", TurnNumber);
    io("TurnTime", TurnTime);
}

const XmlAttributeOrder& GameTurn::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"TurnTime", "TurnNumber", "MoveOrder"}};
    return order;
}

void GameTurn::MoveOrderXml(SerializeHelper h, const char* name, std::vector<PlayerIDType>& players) {
    h.Attribute(name, players, IDListForm<PlayerIDType>{","});
}

void GameTurn::OrdersXml(SerializeHelper h, const char* name, std::vector<std::shared_ptr<GameOrder>>& orders) {
    h.Collection(name, orders, GameOrder::DoSerialize);
}

// The template is defined in this source file, so other sources can link only against the IO types
// instantiated here.
template void GameTurn::Fields(BinaryIO&);
template void GameTurn::Fields(XmlFields&);

}  // namespace quorvel
