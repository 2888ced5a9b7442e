#pragma once

#include <string>
#include <vector>

#include "engine/ui/view.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

/// A bar with its percentage, which turns from white to red as it fills.
class ProgressBar final : public engine::View {
public:
    engine::MeterRef FillRect;
    engine::LabelRef Label;

    float Value() const { return _value; }
    /// Kept between 0 and 1.
    void Set(float value);

private:
    void Build() override;

    float _value = 0;
};

/// A tab's busy overlay, behind `WaitDialogVM`. It stays up until every wait that was started has been stopped.
class WaitDialog final : public engine::View {
public:
    static void Init();

    engine::Handle<ProgressBar> Progress;
    engine::LabelRef Message;

    void StartWait(const std::string& message, const WaitDialogVM::Options& options);
    void StopWait(const std::string& reason);
    void ReportProgress(float fraction);
    /// Forgets every open wait.
    void ResetWaitDialog();

    bool IsActive() const { return !_levels.empty(); }
    bool Invisible() const { return !_visiblePart->IsActiveSelf(); }
    DateTime DateStarted() const { return _dateStarted; }

private:
    void Build() override;
    void Update() override;
    std::string DescribeLevels() const;

    engine::ObjectRef _visiblePart;
    engine::CanvasGroupRef _fade;
    /// The message of each open wait, oldest first.
    std::vector<std::string> _levels;
    DateTime _dateStarted;
    Stopwatch _sinceRaised;
};

}  // namespace quorvel
