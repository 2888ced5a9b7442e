#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/time/time_span.hpp"

namespace quorvel {

/// "While you were away": how long the player was gone, what was earned meanwhile, and how much of the longest
/// absence that counts was used.
class IdleTimeDialog final : public Dialog {
public:
    IdleTimeDialog(StackRef stack, TimeSpan elapsed, TimeSpan maxIdleTime, double moneyGained, double armiesGained);

    engine::LabelRef TimeAwayLabel, MaxIdleTimeLabel, MoneyGainedLabel, ArmiesGainedLabel;
    engine::MeterRef ProgressLabel;

    static std::string MoneyText(double money);
    static std::string ArmiesText(double armies);

private:
    void Build() override;

    TimeSpan _elapsed;
    TimeSpan _maxIdleTime;
    double _moneyGained;
    double _armiesGained;
    TweenRunnerZk _progress;
};

}  // namespace quorvel
