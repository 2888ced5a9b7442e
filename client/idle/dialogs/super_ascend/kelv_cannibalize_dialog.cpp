/*
 * Works out what giving up a level is worth, asks the player, and on confirmation credits the AP
 * and marks the session finished. Create decides whether there is anything to ask: it may refuse,
 * run the callback at once, or open the dialog with figures it has already calculated. Build shows
 * those figures and wires the buttons. The callback carries control back to whoever asked, and it
 * does not run on Cancel, so a caller that chains work on it stops there.
 */
#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {
/// A level this young, with nothing taken, is given up without asking when the caller allows it.
constexpr double kJustBegunSeconds = 60;

// Kept in the run's state and not in a dialog, so that the handle can be looked up before any
// dialog exists.
struct State {
    Handle<KelvCannibalizeDialog> Open;
};
}  // namespace

// Returns a reference, because Create both tests the handle and puts the next dialog into it.
Handle<KelvCannibalizeDialog>& KelvCannibalizeDialog::Open() {
    return RunState<State>().Open;
}

bool KelvCannibalizeDialog::Create(StackRef stack, const std::string& header, std::shared_ptr<KelvSession> session,
                                   bool showDialogEvenIfNoTerrsCaptured, std::function<void()> postCannibalize) {
    // A dialog still open from an earlier call is closed first, before any of the checks, so even
    // a call that returns false leaves no old dialog behind. The callback of the old dialog is not
    // run.
    if (Handle<KelvCannibalizeDialog>& open = Open()) {
        open->CloseDialog();
        open = {};
    }
    if (!session || !session->LevelID) {
        return false;
    }
    const KelvSessionPlayer& player = session->SP();
    const std::size_t starting = session->Level().StartingTerritories.size();
    // Owning exactly as many territories as at the start counts as nothing taken. At an age of 59
    // seconds the callback runs at once and no AP is credited; at 60 the dialog opens.
    if (!showDialogEvenIfNoTerrsCaptured && player.TerritoriesOwned().size() == starting &&
        session->Age < kJustBegunSeconds) {
        postCannibalize();
        return true;
    }
    const double percent = player.PercentOfTerritoriesCaptured();
    if (percent >= 1) {
        return false;  // a won level is claimed, not given up
    }
    KelvPlayer& kelv = KelvPlayerVM::Current();
    const KelvLevelInfo& level = KelvLevelInfo::GetLevelByID(*session->LevelID);
    const KelvPlayerLevel& record = kelv.GetLevel(level.ID);
    // Both figures leave out the AP this level has already paid for being abandoned. If the
    // progress is worth 5 and 3 were paid before, 2 remain; if it is worth only 2, the result is
    // -1, which Build shows as 0 together with an explanation.
    const double apToEarn = KelvPlayer::APEarnedFromCannibalizing(level, record, percent) - record.APCannibalized;
    const double apInVictory = kelv.APForNextWin(level, false) - record.APCannibalized;
    Open() = ShowDialog<KelvCannibalizeDialog>(GenericContainerOf(stack), stack, header, std::move(session), percent,
                                               apInVictory, apToEarn, std::move(postCannibalize));
    return true;
}

KelvCannibalizeDialog::KelvCannibalizeDialog(StackRef stack, std::string header, std::shared_ptr<KelvSession> session,
                                             double percent, double apInVictory, double apToEarn,
                                             std::function<void()> postCannibalize)
    : Dialog(std::move(stack)),
      _header(std::move(header)),
      _session(std::move(session)),
      _percent(percent),
      _apInVictory(apInVictory),
      _apToEarn(apToEarn),
      _postCannibalize(std::move(postCannibalize)) {}

void KelvCannibalizeDialog::Build() {
    const KelvSessionPlayer& player = _session->SP();
    const std::size_t starting = _session->Level().StartingTerritories.size();
    const std::size_t owned = player.TerritoriesOwned().size();
    const std::size_t total = _session->Map().Territories.size();
    // The starting territories are taken off both counts: with 3 at the start, 8 owned and 43 on
    // the map, the text begins "5 / 40". The sizes are unsigned, so each subtraction is guarded;
    // owning 2 of 3 would otherwise wrap round to a huge number instead of giving 0.
    const std::string captured = std::to_string(owned > starting ? owned - starting : 0) + " / " +
                                 std::to_string(total > starting ? total - starting : 0) + " (" +
                                 ZkUtility::FormatFloat(_percent * 100, 2) + "%)";
    const auto fact = [](const char* name, LabelRef& value, std::string text) {
        return Row(Line(name).Grow(), Line(value, std::move(text)).RightAligned()).Gap(Theme::kItemGap);
    };
    DialogWindow(
        "Abandon level", Paragraph(HeaderLabel, _header),
        Column(fact("Territories captured", TerritoriesCapturedLabel, captured),
               fact("AP from a victory", APEarnedFromVictoryLabel, ZkUtility::FormatFloat(_apInVictory, 2)),
               fact("AP you earn now", APEarnedNowLabel, _apToEarn < 0 ? "0" : ZkUtility::FormatFloat(_apToEarn, 2)))
            .Gap(Theme::kTightGap)
            .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
            .Radius(Theme::kPanelRadius)
            .Background(Theme::kRaised),
        Caption("You already earned more AP from this level than your progress is worth now, so you earn "
                "none for it.")
            .Hidden(_apToEarn >= 0)
            .As(NegativeAPLabel),
        Actions(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(ConfirmBtn, "Abandon level")))
        .Width(Theme::kCompactDialogWidth);
    CancelBtn->Clicked.Add(*this, [this] { CloseDialog(); });
    ConfirmBtn->Clicked.Add(*this, [this] {
        // The AP is credited while the session is still as the player left it; only then does it
        // get its finish date, and the save follows both. The stored slot is not touched here, so
        // removing it is up to the callback.
        KelvPlayerVM::Current().CannibalizeLevel(_session->SP());
        _session->FinishedDateOpt = ServerTimeVM::UtcNowST();
        KelvPlayerVM::Save("Cannibalize", false);
        // Copied out before closing, so that the call below does not depend on a member of a
        // dialog that has been closed.
        const std::function<void()> post = _postCannibalize;
        CloseDialog();
        if (post) {
            post();
        }
    });
}

}  // namespace quorvel
