#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;
class GameOrder;
class SerializeHelper;
class XmlFields;
struct XmlAttributeOrder;

/// One played turn: its orders with their results, in the order they happened. A plain copy shares the orders.
struct GameTurn {
    std::vector<std::shared_ptr<GameOrder>> Orders;
    std::vector<PlayerIDType> MoveOrder;
    int TurnNumber = 0;
    DateTime TurnTime;

    /// A copy with orders of its own, for amending or fogging a turn that others share.
    GameTurn Clone() const;

    /// Saved games hold the same list in XML.
    template <class IO>
    void Fields(IO& io);
    static const XmlAttributeOrder& XmlOrder();

private:
    /// The players' ids in one attribute: "2,7".
    static void MoveOrderXml(SerializeHelper h, const char* name, std::vector<PlayerIDType>& players);
    static void OrdersXml(SerializeHelper h, const char* name, std::vector<std::shared_ptr<GameOrder>>& orders);
};

/// A played turn never changes, so every copy of a game's history shares it.
using GameTurnPtr = std::shared_ptr<const GameTurn>;

}  // namespace quorvel
