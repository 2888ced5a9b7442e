#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shared/ai/bot_factory.hpp"

namespace quorvel {
class Seat;
}

/// A seat's orders as text, one turn to a line, so that a game that bots won can be played again without them.
///
/// A line is words separated by blanks. "D45:14" deploys 14 armies on 45. "A45>22:264c" attacks or transfers with 264
/// armies from 45 to 22 ("T" only transfers, "X" only attacks); a "%" after the number makes it a percentage, and the
/// "c" takes along the special units of ours that stand there, the commander among them. Cards are played by kind,
/// the first unused one of that kind: "R" Reinforcement, "P" Order Priority, "Y" Order Delay, "L45>22:10c" an airlift
/// of 10 armies, "E45" an Emergency Blockade, "B45" a Blockade, "O45" a Bomb, "G45>7" a Gift of 45 to player 7.
/// "K3" discards a card of kind 3.
namespace quorvel::sim {

/// Throws a `UserConsumeableException` that names a word that it cannot read.
OrderList OrdersOfLine(const Seat& seat, std::string_view line);

/// The orders that the line format can say, in their order; `skipped` counts the others.
std::string LineOfOrders(const Seat& seat, const OrderList& orders, int* skipped = nullptr);

/// Plays a seat from a script, line by line from the first turn. A turn past its end orders nothing.
class ScriptedOrders final : public ISendrakAI {
public:
    explicit ScriptedOrders(std::span<const std::string_view> turns) : _turns(turns) {}

    std::vector<TerritoryIDType> GetPicks(const BotView&) override { return {}; }
    OrderList GetOrders(const BotView& view) override;

    std::string Name() const override { return "ScriptedOrders"; }
    std::string Description() const override { return "Gives each turn the orders that its script gives."; }
    bool SupportsSettings(const GameSettingsBase&, std::string&) const override { return true; }
    bool RecommendsSettings(const GameSettingsBase&, std::string&) const override { return true; }

private:
    std::span<const std::string_view> _turns;
};

}  // namespace quorvel::sim
