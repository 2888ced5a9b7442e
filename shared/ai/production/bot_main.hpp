#pragma once

#include "shared/ai/bot.hpp"

namespace quorvel::Prod {

/// The production bot: a fixed sequence of stages, each of which spends what the earlier ones left.
class BotMain final : public ISendrakAI {
public:
    explicit BotMain(bool useRandomness) : _useRandomness(useRandomness) {}

    std::vector<TerritoryIDType> GetPicks(const BotView& view) override;
    OrderList GetOrders(const BotView& view) override;

    std::string Name() const override;
    std::string Description() const override;
    bool SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;
    bool RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const override;

private:
    bool _useRandomness;
};

}  // namespace quorvel::Prod
