#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class KelvSessionScene;

/// The level is won: the AP it earned and the next win is worth, its one-time rewards, and the way on to the next
/// level, to play it again, or to buy more AP for this win.
class KelvVictoryDialog final : public Dialog {
public:
    KelvVictoryDialog(StackRef stack, KelvSessionScene& root, double apEarned, double apNextWin,
                      std::optional<std::string> extraReward);

    engine::ButtonRef ReplayBtn, NextLevelBtn, PurchaseAPBtn;
    engine::LabelRef APEarnedLabel, NextWinAPLabel, ExtraRewardLabel, PurchaseAPCompletedLabel;
    engine::ObjectRef StatsContainer;

    void NextClicked();
    void ReplayClicked();
    /// Asks before spending the coins that buy 30% more AP for this win, or says why they cannot be spent.
    void PurchaseAPClicked();
    /// The bonus button's text, which names its price.
    static std::string PurchaseAPText();
    /// Writes the statistics again. The session goes on after the win, and the rates per second are measured over a
    /// tick, so the first tick after the last conquest is the first to give what the won map earns.
    void RefreshStats() const;

private:
    void Build() override;
    void AskToBuyAP(int cost);
    void BuyAP(int cost);
    engine::Node Stats();

    KelvSessionScene& _root;
    double _apEarned;
    double _apNextWin;
    std::optional<std::string> _extraReward;
    std::optional<int> _persistInIndex;
    std::function<void()> _refreshStats;
};

}  // namespace quorvel
