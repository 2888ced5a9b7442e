/*
 * Builds and refreshes the boot-time dialog beside the turn clock, in a hover form or a window
 * form chosen by one flag. `ClockHover` turns pointer events into opening and closing, and asks
 * for the clock's view model afresh at each opening. `Build` makes the rows once and keeps the
 * banked-time labels in a map; from then on a repeating update rewrites only those labels.
 * `BankedLabelForPlayer` serves both steps: first it decides whether a row has such a label, later
 * it supplies the text.
 */
#include "client/live/clock/clock_hover_dialog.hpp"

#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/layout/layout_element.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/session/clock_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The columns of the players' times, which line up from row to row: a short name, "Avg: 2m 5s", a banked time.
constexpr float kNameColumn = 100;
constexpr float kAverageColumn = 65;
constexpr float kBankedColumn = 90;

constexpr double kUpdateSeconds = 0.1;
constexpr float kSmallFont = 11;

}  // namespace

// The hover form is not modal, and its place comes from `PlaceUnder`, which `ClockHover` calls
// once the dialog has started.
ClockHoverDialog::ClockHoverDialog(StackRef stack, LiveVM& root, ClockVM& vm, bool isHover)
    : Dialog(stack), _root(root), _vm(vm), _isHover(isHover) {
    IsModal = !isHover;
    SetPosition = !isHover;
}

// Without banking and with `willBeBooted` set, this gives "You will be booted when the timer runs
// out."
std::string ClockHoverDialog::HeaderText(bool banking, bool willBeBooted) {
    const std::string verb = willBeBooted ? "will" : "could";
    if (banking) {
        return "When the Turn clock hits 0, you'll start eating into your banked time. If both clocks hit zero, you " +
               verb + " be booted.";
    }
    return "You " + verb + " be booted when the timer runs out.";
}

void ClockHoverDialog::Build() {
    // The header says "will" only when the automatic and direct boot times are equal, and "could"
    // otherwise.
    const GameSettings& settings = *_root.Links.Settings;
    const Node body = Column(Caption(HoverHeader, HeaderText(settings.BankingBootTimes.has_value(),
                                                             settings.AutoBootTime == settings.DirectBootTime))
                                 .MaxWidth(Theme::kReadingWidth),
                             Column().Gap(Theme::kTightGap).As(HoverContents))
                          .Gap(Theme::kItemGap);
    if (_isHover) {
        // Over the map, under the pointer: no title and no close button, and it never takes a click.
        Content(FloatingPanel(body).Named("ClockHoverDialog"));
    } else {
        DialogWindow("Turn clock", body).Width(Theme::kCompactDialogWidth).Named("ClockHoverDialog");
        MakeDraggable();
    }
    for (const GamePlayer& player : Values(_root.Links.GameDetails().Players)) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            AddRow(player);
        }
    }
    // Ten updates a second, tied to the root's token. `HoverUpdate` always returns true, so it
    // never asks to stop by itself.
    PmqExtenz::StartInterval(*this, kUpdateSeconds, _root.Token().While([this] { return HoverUpdate(); }));
}

void ClockHoverDialog::AddRow(const GamePlayer& player) {
    const PlayerIDType id = player.ID();
    Object& row =
        Row().Gap(Theme::kTightGap).Named(fmt::format("ClockHoverRow_{}", id.GetValue())).AddTo(*HoverContents);
    Object& name = Row().Gap(Theme::kTightGap).Named("Player").Width(kNameColumn).AddTo(row);
    MiniProfile::AddColorRect(player.Color, name);
    if (player.Player) {
        MiniProfile::AddClanOpt(Stack(), player.Player->ClanOpt, name);
    }
    MiniProfile::AddNameLabel(name, player.DisplayName(nullptr, true), std::nullopt, kSmallFont);
    Caption(fmt::format("Avg: {}",
                        SharedUtility::BootTimeShortFriendlyString(TimeSpan::FromSeconds(player.AverageMoveSpeed()))))
        .FontSize(kSmallFont)
        .Width(kAverageColumn)
        .AddTo(row);
    // A row that has no banked time now gets no label and no map entry, so the updates pass it by.
    if (const std::optional<std::string> banked = BankedLabelForPlayer(id)) {
        LabelRef label;
        Caption(label, *banked).FontSize(kSmallFont).Width(kBankedColumn).AddTo(row);
        _bankedLabelsInHover.emplace(id, label);
    }
}

// Looks the player up by id on every call, so the map needs no pointers to players. An unknown
// player, one no longer playing, or a clock without banked seconds gives nothing.
std::optional<std::string> ClockHoverDialog::BankedLabelForPlayer(PlayerIDType playerID) const {
    const GameLinks& links = _root.Links;
    if (links.IsFinished()) {
        return std::nullopt;
    }
    const GamePlayer* player = SharedUtility::GetValueOrNull(links.GameDetails().Players, playerID);
    if (!player || player->State != GamePlayerState::Playing) {
        return std::nullopt;
    }
    const ClockVM::ClockDisplay clock = _vm.GetClockData(*player);
    if (!clock.BankedSecondsOpt) {
        return std::nullopt;
    }
    return "Banked: " + ClockVM::ClockString(*clock.BankedSecondsOpt);
}

bool ClockHoverDialog::HoverUpdate() {
    for (const auto& [player, label] : _bankedLabelsInHover) {
        if (label) {
            // When the banked time no longer applies, the label goes blank but stays in its row.
            label->SetText(BankedLabelForPlayer(player).value_or(""));
        }
    }
    return true;
}

void ClockHoverDialog::PlaceUnder(const Object& clock) {
    const Rect at = clock.RectTransform().ScreenRect();
    // The point is the middle of the clock's width, a gap below it: a clock at X 100 and 60 wide
    // gives 130.
    PlaceAt({at.X + at.Width / 2, at.Y - Theme::kItemGap}, {0.5f, 1.f});
}

void ClockHover::OnPointerEnter(const PointerEvent&) {
    if (_hoverMode) {
        Show(true);
    }
}

void ClockHover::OnPointerExit(const PointerEvent&) {
    if (_hoverMode) {
        Close();
    }
}

void ClockHover::OnClick(const PointerEvent&) {
    if (!_hoverMode) {
        Show(false);
    }
}

void ClockHover::Show(bool isHover) {
    // Closing first means that a second opening replaces the dialog this handler holds. It also
    // closes when there turns out to be no view model.
    Close();
    ClockVM* vm = _vm ? _vm() : nullptr;
    if (!vm) {
        return;
    }
    ClockHoverDialog& dialog = MakeDialog<ClockHoverDialog>(GenericContainerOf(_stack), _stack, _root, *vm, isHover);
    _dialogOpt = dialog;
    if (isHover) {
        // Set before `StartDialog`, so that the hover form starts with animation already off.
        dialog.Animate = false;
        dialog.StartDialog();
        dialog.PlaceUnder(Owner());
    } else {
        dialog.StartDialog();
    }
}

void ClockHover::Close() {
    if (_dialogOpt) {
        _dialogOpt->CloseDialog();
    }
    _dialogOpt = nullptr;
}

}  // namespace quorvel
