/*
 * Delays and merges saves of the quick-match settings. Each edit raises an identity number and
 * starts a timer carrying that number, and a timer whose number is outdated does nothing. The
 * surviving timer goes through SaveStep to SaveIfDirty, which validates, sends and clears the
 * dirty flag only on success.
 */
#include "shared/viewmodels/quickmatch/quickmatch_saves.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/protocol/quickmatch/quickmatch.hpp"

namespace quorvel {

void QuickmatchSaves::MarkDirty(const std::string& source) {
    _dirty = true;
    Settings.MDMaxGamesAtOnce = std::min(Settings.MDMaxGamesAtOnce, kMostMultiDayGames);
    // The timer remembers the identity of its own edit. From the initial 1, two quick edits get 2
    // and 3: the timer for 2 finds 3 and stops, and the timer for 3 saves both edits.
    const int id = ++_identity;
    _hooks.Log(fmt::format("Marked dirty.  source={}.  Starting timer for id {}", source, id));
    _hooks.Delay(kSaveTimer, kSaveDelayMilliseconds, [this, id] {
        if (id != _identity) {
            _hooks.Log(fmt::format("Ignoring timer for {} since identity is now {}", id, _identity));
            return;
        }
        SaveStep(id);
    });
}

// Saves without a wait dialog, then compares identities to learn whether an edit arrived
// meanwhile.
void QuickmatchSaves::SaveStep(int id) {
    _hooks.Log(fmt::format("Saving from timer {}", id));
    SaveIfDirty(false, [this, id] {
        if (id == _identity) {
            return;
        }
        // A change came while the save was on its way; it has a save of its own now.
        _hooks.Log(
            fmt::format("Dirty again after save completed, scheduling another save. id={} identity={}", id, _identity));
        // The completed save has just cleared the flag, so it must be set again or the next step
        // would find nothing to send.
        _dirty = true;
        SaveStep(_identity);
    });
}

// Timers are not cancelled; raising the identity makes them ignore themselves when they fire.
void QuickmatchSaves::ClearPendingSaves() {
    ++_identity;
    _hooks.Log(fmt::format("Clearing pending saves, setting id to {}", _identity));
}

QuickmatchSaves::Templates QuickmatchSaves::Desired(const Templates& all) {
    Templates desired;
    for (const auto& [id, setting] : all) {
        if (setting != QuickmatchPlayerTemplateSetting::Off) {
            desired[id] = setting;
        }
    }
    return desired;
}

// The empty case comes first to give the more general message. One template enabled for both paces
// satisfies both later checks.
std::optional<std::string> QuickmatchSaves::Refusal(const Templates& desired) {
    if (desired.empty()) {
        return "You must check at least one template";
    }
    const auto enabled = [&](bool realTime) {
        return std::ranges::any_of(desired,
                                   [&](const auto& entry) { return Quickmatch::IsEnabled(entry.second, realTime); });
    };
    if (!enabled(true)) {
        return "You must check at least one template for real-time";
    }
    if (!enabled(false)) {
        return "You must check at least one template for multi-day";
    }
    return std::nullopt;
}

void QuickmatchSaves::SaveIfDirty(bool useWaitDialog, std::function<void()> cont) {
    if (_hooks.WaitDialogActive()) {
        _hooks.Log("Postponing SaveIfDirty due to wait dialog");
        // The retry starts from the top, so it sees the settings and dirty flag as they are by
        // then.
        _hooks.Delay("SaveIfDirty", kRetryWhileWaitingMilliseconds,
                     [this, useWaitDialog, cont] { SaveIfDirty(useWaitDialog, cont); });
        return;
    }
    if (!_dirty) {
        _hooks.Log("Not dirty, calling cont");
        // Having nothing to save counts as success, so a caller waiting to move on is not held up.
        cont();
        return;
    }
    const Templates desired = Desired(Settings.TemplatesDict());
    if (const std::optional<std::string> refusal = Refusal(desired)) {
        // A save from the timer says nothing: the player is still choosing.
        if (useWaitDialog) {
            _hooks.Popup(*refusal);
        }
        return;
    }
    // Raises the upper limit in the stored settings too: a minimum of 50 with a maximum of 20
    // becomes 50 to 50.
    Settings.MaxCoins = std::max(Settings.MaxCoins, Settings.MinCoins);
    _hooks.Send(Settings, desired, useWaitDialog, [this, cont](bool saved) {
        // Only a save that the server took may forget the edits; a failed one leaves them to be saved again.
        if (!saved) {
            return;
        }
        _hooks.Log("Clearing dirty flag");
        // Cleared before the continuation, because SaveStep's continuation may mark the settings
        // dirty again.
        _dirty = false;
        cont();
    });
}

}  // namespace quorvel
