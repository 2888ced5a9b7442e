#pragma once

#include <optional>
#include <string>

#include "engine/ui/view.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class BootSimplifierVM;
class GameTemplate;

/// The boot times on one card: when a player who runs out of time may be booted, whether that happens by itself,
/// and the bank of time that each player starts with and gains. Real-time games count in minutes and seconds,
/// multi-day games in days and hours.
class BootSimplifierSetting final : public engine::View {
public:
    explicit BootSimplifierSetting(BootSimplifierVM& vm) : VM(vm) {}

    engine::SliderRef DirectBootSlider;
    engine::InputFieldRef DirectBootBox;
    engine::LabelRef MinutesOrDaysLabel;
    engine::SliderRef InitialBankSlider;
    engine::InputFieldRef InitialBankBox;
    engine::LabelRef MinutesOrHoursLabel;
    engine::SliderRef BankGainSlider;
    engine::InputFieldRef BankGainBox;
    engine::LabelRef SecondsOrHoursLabel;
    engine::LabelRef BankGainLabel;
    engine::ToggleRef AutoBootToggle;
    BootSimplifierVM& VM;

    void PaceChanged(bool realTime);
    void SetState(const GameTemplate& settings);
    bool ValidateAndSubmit(StackRef stack, GameTemplate& settings, bool showAlerts);

private:
    void Build() override;
    /// The box's number in its unit, 0 when it holds none.
    static double Read(const engine::InputField& box);
    /// Fills a box and remembers the text, so that a box left alone gives back the stored time, not its rounding.
    static void Show(engine::InputField& box, std::string& shown, double value);

    /// The times as they were filled, for the boxes left alone.
    struct Stored {
        TimeSpan Direct;
        TimeSpan Auto;
        TimeSpan Initial;
        std::optional<int> Banking;
        bool AutoOn = false;
        bool RealTime = false;
    };

    bool _rt = false;
    std::optional<Stored> _stored;
    std::string _directShown;
    std::string _initialShown;
    std::string _gainShown;
};

}  // namespace quorvel
