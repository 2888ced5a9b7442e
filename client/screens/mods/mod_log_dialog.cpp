/*
 * Collects printed lines in a ring buffer and redraws the log box from it on the UI thread. Build
 * installs a handler in the local host that adds each line to the ring and schedules a redraw if
 * none is pending. The handler shares ownership of the route and does not capture the dialog, so a
 * line printed after the dialog has gone still has a ring to go to.
 */
#include "client/screens/mods/mod_log_dialog.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/concurrent_circular_buffer.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {

using namespace engine;

struct ModLogDialog::Route {
    // Guards the Ring pointer, which SetMaxLines replaces while other threads print; it is not
    // held while lines are added or read.
    mutable std::mutex Mutex;
    std::shared_ptr<ConcurrentCircularBuffer<std::string>> Ring;
    std::atomic<bool> RedrawPending = false;
    LifetimeToken Dialog;

    // Returns an owning copy, so a ring that is swapped out stays alive until its last user is
    // done with it.
    std::shared_ptr<ConcurrentCircularBuffer<std::string>> CurrentRing() const {
        const std::scoped_lock lock(Mutex);
        return Ring;
    }
};

namespace {

struct LastOpened {
    Handle<ModLogDialog> Dialog;
};

}  // namespace

ModLogDialog::ModLogDialog(StackRef stack) : Dialog(stack), _route(std::make_shared<Route>()) {
    _route->Ring = std::make_shared<ConcurrentCircularBuffer<std::string>>(kDefaultMaxLines);
}

ModLogDialog::~ModLogDialog() = default;

ModLogDialog& ModLogDialog::Open(StackRef stack) {
    Handle<ModLogDialog>& last = RunState<LastOpened>().Dialog;
    if (last) {
        last->CloseDialog();
    }
    ModLogDialog& dialog = ShowDialog<ModLogDialog>(ControllerOf(stack).PersistantDialogs(), stack);
    last = dialog;
    return dialog;
}

void ModLogDialog::Build() {
    DialogWindow("Mod log",
                 Row(Caption("Lines to keep"), NumberField(MaxLinesBox), Spacer(),
                     SecondaryButton(ClearBtn, "Clear").Small().WithIcon("delete_sweep")),
                 TextArea(LogBox, "What mods print in the games on this device shows here.", 16))
        .Width(Theme::kWideDialogWidth);
    IsModal = false;
    LogBox->SetReadOnly(true);
    MaxLinesBox->SetText(fmt::format("{}", kDefaultMaxLines));
    MaxLinesBox->ValueChanged.Add(*this, [this](const std::string& text) {
        if (const auto lines = SharedUtility::TryParseInt(text)) {
            SetMaxLines(*lines);
        }
    });
    // Clearing must work while anything else is up.
    ClearBtn->Owner().Add<IndependentOfStack>();
    ClearBtn->Clicked.Add(*this, [this] {
        _route->CurrentRing()->Clear();
        LogBox->SetText("");
    });

    _route->Dialog = Token();
    LocalHost::Current().ModLogHandlerOpt = [route = _route](ModIDType modID, const std::string& line) {
        route->CurrentRing()->Add(fmt::format("{}: {}", modID, line));
        // Only the line that turns the flag on schedules a redraw: 500 lines printed before the UI
        // thread gets to run cost one redraw, not 500.
        if (route->RedrawPending.exchange(true)) {
            return;
        }
        ThreadingVM::RunOnUIThread([route] {
            // Cleared before the lines are read, so that a line arriving during the redraw
            // schedules another one. Cleared afterwards, that line could stay unseen until the
            // next print.
            route->RedrawPending = false;
            route->Dialog.Bind([route] {
                if (auto* dialog = RunState<LastOpened>().Dialog.Get()) {
                    dialog->ShowLines();
                }
            })();
        });
    };
}

void ModLogDialog::LinePrinted(ModIDType modID, const std::string& line) {
    LocalHost::Current().ModLogHandlerOpt(modID, line);
}

std::vector<std::string> ModLogDialog::Lines() const {
    return _route->CurrentRing()->GetFullBuffer();
}

void ModLogDialog::SetMaxLines(int lines) {
    // A ring that cannot hold a line is refused: the one there is stays.
    if (lines < 1) {
        return;
    }
    auto ring = std::make_shared<ConcurrentCircularBuffer<std::string>>(std::min(lines, kMostLines));
    // Lines go over in buffer order, so shrinking from 1000 lines to 200 drops the earliest 800.
    for (std::string& line : _route->CurrentRing()->GetFullBuffer()) {
        ring->Add(std::move(line));
    }
    // Locked only for the swap. CurrentRing above takes the same mutex, which is not recursive, so
    // locking before the loop would deadlock.
    const std::scoped_lock lock(_route->Mutex);
    _route->Ring = std::move(ring);
}

void ModLogDialog::ShowLines() {
    const std::string text = fmt::format("{}", fmt::join(Lines(), "\n"));
    // A text that the box refuses is logged with its length, and the exception goes no further.
    try {
        LogBox->SetText(text);
    } catch (const std::exception& error) {
        Logging::LogWarning("ModLogDialog", fmt::format("Failed setting text len={} {}", text.size(), error.what()));
    }
}

}  // namespace quorvel
