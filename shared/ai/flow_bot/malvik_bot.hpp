#pragma once

#include "shared/ai/bot.hpp"
#include "shared/ai/flow_bot/opponent_model.hpp"

namespace quorvel::Malvik {

/// The flow bot. It rates every possible move by bonus income per army, funds the best, and matches attackers to
/// targets with a flow network.
class MalvikBot final : public ISendrakAI {
public:
    std::vector<TerritoryIDType> GetPicks(const BotView& view) override;
    OrderList GetOrders(const BotView& view) override;

    std::string Name() const override { return "Malvik"; }
    std::string Description() const override { return "Malvik was written for an AI competition."; }
    bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;
    bool RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;

private:
    /// It learns only if one bot is asked for several turns of a game.
    OpponentModel _opponents;
};

}  // namespace quorvel::Malvik
