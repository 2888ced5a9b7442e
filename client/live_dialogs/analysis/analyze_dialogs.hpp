#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/live_dialogs/charts/line_chart.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class GameSettingsBase;
class LiveVM;

/// A number of armies, a slider around it, and a button that works the figures out again. Moving the slider only
/// edits the number.
struct AnalyzeDefendersSlider {
    engine::LabelRef Label;
    engine::InputFieldRef DefendersBox;
    engine::SliderRef DefendersSlider;
    engine::ButtonRef RecalculateBtn;

    engine::Node Build(const std::string& label, int initial, std::function<void()> recalculate);
    /// Centres the slider on the number.
    void SetRange(int n);
    /// What the box holds, or 0.
    int NumDefenders() const;

private:
    bool _settingSlider = false;
};

/// How an attack on so many defenders is likely to go, in a game with luck: the chance of taking the territory by
/// number of attackers.
class AnalyzeAttackDialog final : public Dialog {
public:
    /// Opens the dialog that suits the game's combat.
    static void Open(StackRef stack, LiveVM& root, int defenders);

    AnalyzeAttackDialog(StackRef stack, std::shared_ptr<const GameSettingsBase> settings, int defenders);

    engine::Handle<LineChart> LuckGraph;
    AnalyzeDefendersSlider Slider;
    /// The help page on reading these graphs.
    engine::ButtonRef WikiBtn;

    void BuildGraphs(int defenders);

private:
    void Build() override;

    std::shared_ptr<const GameSettingsBase> _settings;
    int _initialDefenders;
    /// The computations under way; each step holds only a weak handle to itself.
    std::vector<std::shared_ptr<std::function<void()>>> _steps;
    Lifetime _lifetime;
};

/// The same without luck: what a number of attackers kills, and what a number of defenders kills.
class AnalyzeNoLuckDialog final : public Dialog {
public:
    AnalyzeNoLuckDialog(StackRef stack, double offenseKillRate, double defenseKillRate, int defenders);

    engine::TabStripRef Tabs;
    engine::ObjectRef AttackingGraphContainer;
    engine::ObjectRef DefendingGraphContainer;
    AnalyzeDefendersSlider AttackingSlider;
    AnalyzeDefendersSlider DefendingSlider;
    engine::ButtonRef AttackingWikiBtn;
    engine::ButtonRef DefendingWikiBtn;

    /// "Defenders killed = Attacking Armies * 0.6"
    static std::string FormulaText(bool attacking, double killRate);
    /// The eight army counts shown around n, and what each kills.
    static std::vector<std::pair<int, int>> Kills(int n, double killRate);

private:
    void Build() override;
    void BuildGraph(int armies, engine::Object& container, double killRate, const std::string& legendLeft,
                    const std::string& legendRight, const std::string& formula);

    double _offenseKillRate;
    double _defenseKillRate;
    int _initialDefenders;
};

}  // namespace quorvel
