#pragma once

#include "engine/ui/view.hpp"
#include "shared/foundation/time/time_span.hpp"

namespace quorvel {

class KelvPanelHost;

/// The developers' page: the session's clock, the dialogs that take long to reach, and switches the screen reads.
class KelvTabBodyDebug final : public engine::View {
public:
    explicit KelvTabBodyDebug(KelvPanelHost& root);

    engine::ToggleRef DebugAutoPlayToggle, DebugPauseToggle, ShowFindTerritoriesToggle;
    engine::SliderRef DebugTickSpeedSlider;
    engine::LabelRef DebugTickSpeedLabel;
    engine::ButtonRef GrantPowersBtn, Debug5m, Debug30m, DebugAddIdleTime, Debug1d, DebugIdleTimeDialog, DebugWinBtn,
        DebugResetAPBtn, DebugAwardAPBtn, DailyBonusBtn, TestNag, StartDraftLocatorBtn, AbortDraftLocatorBtn,
        EndBattleBtn;

    /// How many times faster than real time the session ticks; asked only while the slider is not at 0.
    int DebugSliderMultiplier() const;
    static int SliderMultiplier(float value);

private:
    void Build() override;
    void Advance(double seconds);

    KelvPanelHost& _root;
    TimeSpan _maxIdleTime;
};

}  // namespace quorvel
