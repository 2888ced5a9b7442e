#pragma once

#include "shared/ai/bot.hpp"

namespace quorvel::Prod1 {

/// The first production bot: simple and easily beaten, and so the opponent of the first levels.
class BotMain final : public ISendrakAI {
public:
    std::vector<TerritoryIDType> GetPicks(const BotView& view) override;
    OrderList GetOrders(const BotView& view) override;

    std::string Name() const override { return "Prod 1.0"; }
    std::string Description() const override { return "Version 1.0 of Quorvel's production AI."; }
    bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;
    bool RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;
};

}  // namespace quorvel::Prod1
