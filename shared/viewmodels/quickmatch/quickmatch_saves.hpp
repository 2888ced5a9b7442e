#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel {

/// The quick-match settings that a screen edits, and their saving: every change marks them dirty and starts a
/// save five seconds later, which a later change or a cleared save makes the later one's business. Leaving the
/// screen or asking for a game saves what is still unsaved first.
class QuickmatchSaves {
public:
    using Templates = Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>;

    /// What the saves need of the screen and the server. Each is bound to the screen's lifetime by the screen.
    struct Hooks {
        std::function<void(std::string name, int milliseconds, std::function<void()> action)> Delay;
        std::function<bool()> WaitDialogActive;
        std::function<void(const std::string& text)> Popup;
        /// Sends the settings. `done` is told whether the server took them; a refusal has been reported by then.
        std::function<void(const QuickmatchPlayerSettings& settings, const Templates& desired, bool withWaitDialog,
                           std::function<void(bool saved)> done)>
            Send;
        std::function<void(const std::string& line)> Log;
    };

    /// More multi-day games at once than this are cut to it.
    static constexpr int kMostMultiDayGames = 10;
    static constexpr int kSaveDelayMilliseconds = 5000;
    static constexpr int kRetryWhileWaitingMilliseconds = 100;
    static constexpr const char* kSaveTimer = "QuickmatchScene-DontPauseTests";

    explicit QuickmatchSaves(Hooks hooks) : _hooks(std::move(hooks)) {}

    QuickmatchPlayerSettings Settings;

    bool Dirty() const { return _dirty; }
    int Identity() const { return _identity; }

    void MarkDirty(const std::string& source);
    /// Drops every save that waits on its timer; the settings stay dirty.
    void ClearPendingSaves();
    /// Checks and sends the settings when dirty, then runs `cont`; a refused or failed save keeps them dirty and
    /// leaves `cont` unrun.
    void SaveIfDirty(bool useWaitDialog, std::function<void()> cont);

    /// The templates that a save sends: those not turned off.
    static Templates Desired(const Templates& all);
    /// Why a choice of templates cannot be saved, if it cannot.
    static std::optional<std::string> Refusal(const Templates& desired);

private:
    void SaveStep(int id);

    Hooks _hooks;
    bool _dirty = false;
    int _identity = 1;
};

}  // namespace quorvel
