/*
 * Catches up the stored levels one at a time, driven by a repeating timer. Build lists the levels
 * and starts the timer; each Tick either waits, starts the next level through ProcessLevel, or
 * ends the work with an upload. The index being worked on acts as a lock between ticks, and the
 * count of finished levels is also the position of the next one. Close uploads early when the
 * player leaves with only part of the list done.
 */
#include "client/idle/dialogs/update_all/kelv_update_all_dialog.hpp"

#include <algorithm>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kNameWidth = 150;

// Falls back to a fixed text both when the slot names no level and when its ID is not among the
// known levels, so such a slot still gets a row.
std::string LevelName(const KelvPersistence::PresentIndex& entry) {
    if (entry.LevelID) {
        if (const KelvLevelInfo* level = KelvLevelInfo::TryGetLevelByID(*entry.LevelID)) {
            return level->Name;
        }
    }
    return "(unknown level)";
}

}  // namespace

void KelvUpdateAllDialog::Build() {
    _levels = KelvLocalStoragePersistence::PresentIndexes();
    DialogWindow("Update all levels",
                 Paragraph("Every level in progress is caught up on the time since you last played it."),
                 Column().Gap(Theme::kItemGap).Named("ResultsContainer").As(ResultsContainer),
                 Row(BusyIndicator(), Caption("Working...")).Gap(Theme::kItemGap).As(WorkingImage),
                 Actions(CancelButton("Close")))
        .Width(Theme::kMediumDialogWidth);
    // The timer starts for an empty list too: the first Tick finds 0 of 0 done, hides the working
    // sign and finishes.
    if (_levels.empty()) {
        Append(*ResultsContainer, {Caption("No level is in progress on this device.")});
    }
    for (const auto& entry : _levels) {
        Node row = Row(Line(RichTextUtility::Literal(LevelName(entry))).Width(kNameWidth))
                       .Gap(Theme::kItemGap)
                       .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                       .Radius(Theme::kPanelRadius)
                       .Background(Theme::kRaised)
                       .Named("Level_" + std::to_string(entry.Index));
        Append(*ResultsContainer, {row});
        // Kept by slot index, so that Tick can find the row its results belong in.
        _rows[entry.Index] = row.Get();
    }
    PmqExtenz::StartInterval(*this, 0.25, [this] { return Tick(); });
}

bool KelvUpdateAllDialog::Tick() {
    // A level may take longer than one interval; returning true keeps the timer going without
    // starting a second level beside it.
    if (_workingOnIndex) {
        return true;
    }
    if (_numDone >= static_cast<int>(_levels.size())) {
        WorkingImage->SetActive(false);
        _uploaded = true;
        KelvPersistence::ForceSave(nullptr, std::nullopt, KelvRevisionTracker::AllRevTokens(), "UpdateAllDialog");
        return false;
    }
    const int index = _levels[static_cast<std::size_t>(_numDone)].Index;
    // Set before the work starts: if the store answers at once, the callback clears it during the
    // call, and setting it afterwards would block every later Tick.
    _workingOnIndex = index;
    Node results = Column().Gap(Theme::kDenseGap).Grow().Named("Results");
    Append(*_rows.at(index), {results});
    ProcessLevel(Stack(), index, results.Get(), Bind([this] {
                     // Runs for a level that failed to load as well, so one bad slot does not hold
                     // up the rest.
                     _workingOnIndex.reset();
                     ++_numDone;
                 }));
    return true;
}

std::vector<std::string> KelvUpdateAllDialog::ResultLines(const KelvSession& session, TimeSpan elapsed) {
    const KelvSessionPlayer& player = session.SP();
    std::vector<std::string> lines = {
        "Advanced " + SharedUtility::TurnForFriendlyString(elapsed),
        "Armies: " + KelvPanelKit::ArmiesRichText(player.Armies),
        "Money: " + KelvPanelKit::MoneyRichText(player.Money),
    };
    int digs = 0;
    int arenas = 0;
    for (const auto& [location, reward] : session.Level().AllRewardsWithLocations()) {
        if (!player.OwnsLocation(location)) {
            continue;
        }
        // Only places the player owns count. A dig is looked up by its location but an arena by
        // its own ID, and one reward holding both adds to both counts.
        if (reward->DigSite && !session.DigsStarted.contains(location)) {
            ++digs;
        }
        if (reward->Arena && !session.ArenasCompleted.contains(reward->Arena->ID)) {
            ++arenas;
        }
    }
    if (digs > 0) {
        lines.push_back("Dig sites available: " + std::to_string(digs));
    }
    if (arenas > 0) {
        lines.push_back("Arenas available: " + std::to_string(arenas));
    }
    if (player.PercentOfTerritoriesCaptured() >= 1) {
        // A level won while nobody looked, in the colour of wins.
        lines.push_back(Utility::InTone(Theme::kPrize, "Victory!  Open the level to claim the reward"));
    }
    return lines;
}

void KelvUpdateAllDialog::ProcessLevel(StackRef stack, int index, Object& results, std::function<void()> cont) {
    // The results column can disappear while the level loads, so it is tested before each use.
    // Catching up and saving do not depend on it.
    ObjectRef into(&results);
    KelvLocalStoragePersistence::Load(
        stack, index,
        [index, into, cont](std::shared_ptr<KelvSession> session) {
            TimeSpan elapsed = ServerTimeVM::UtcNowST().Date() - session->LastTick.Date();
            // Keeps the time between zero and the player's idle limit: with a limit of 24 hours, a
            // gap of 30 counts as 24, and a last tick that lies in the future counts as none. The
            // limit must not be negative, since std::clamp needs its bounds in order.
            elapsed = std::clamp(elapsed, TimeSpan::Zero, session->SP().Player().MaxIdleTime());
            session->Tick(elapsed.TotalSeconds(), false, false, TickType::Normal);
            // Marked first, because the save that follows is one that depends on there being
            // changes.
            KelvPersistence::MarkDirty("KelvUpdateAllDialog");
            KelvLocalStoragePersistence::SaveIfDirty(session, index, "KelvUpdateAllDialog", true);
            if (into) {
                for (const std::string& line : ResultLines(*session, elapsed)) {
                    Append(*into, {Caption(line)});
                }
            }
            cont();
        },
        [into, cont](const std::string& reason) {
            // A slot that cannot be read is reported and skipped; the store has already dropped it.
            if (into) {
                Append(*into, {Caption("Could not be loaded: " + RichTextUtility::Literal(reason))});
            }
            cont();
        });
}

void KelvUpdateAllDialog::Close() {
    // The levels caught up so far are saved on the device; what is not yet uploaded goes up now.
    if (!_uploaded && _numDone > 0) {
        _uploaded = true;
        KelvPersistence::ForceSave(nullptr, std::nullopt, KelvRevisionTracker::AllRevTokens(), "UpdateAllDialog");
    }
    CloseDialog();
}

}  // namespace quorvel
