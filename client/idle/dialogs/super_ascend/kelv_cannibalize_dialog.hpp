#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class KelvSession;

/// Gives up a level in progress for part of its AP: it shows how far the player got, what a victory would bring
/// and what the player gets now, and on confirmation credits that AP and ends the level.
class KelvCannibalizeDialog final : public Dialog {
public:
    KelvCannibalizeDialog(StackRef stack, std::string header, std::shared_ptr<KelvSession> session, double percent,
                          double apInVictory, double apToEarn, std::function<void()> postCannibalize);

    engine::LabelRef HeaderLabel, TerritoriesCapturedLabel, APEarnedFromVictoryLabel, APEarnedNowLabel;
    engine::ObjectRef NegativeAPLabel;
    engine::ButtonRef CancelBtn, ConfirmBtn;

    /// True when the dialog opened, or when nothing needed asking and `postCannibalize` already ran; false when
    /// the level cannot be given up (no level, or every territory already taken).
    static bool Create(StackRef stack, const std::string& header, std::shared_ptr<KelvSession> session,
                       bool showDialogEvenIfNoTerrsCaptured, std::function<void()> postCannibalize);
    /// The one open dialog of the application, if any.
    static engine::Handle<KelvCannibalizeDialog>& Open();

private:
    void Build() override;

    std::string _header;
    std::shared_ptr<KelvSession> _session;
    double _percent, _apInVictory, _apToEarn;
    std::function<void()> _postCannibalize;
};

}  // namespace quorvel
