/*
 * Builds the drop-down menu of an open game and keeps the autopilot in step with whether we still
 * play. Open reads the game's state as it stands, puts the mods' entries above the fixed ones and
 * hides or disables what does not apply, then hooks up what follows when the menu closes and
 * starts the watch that closes it when the pointers stray. ShowAutopilotButton is the one
 * condition behind the menu entry, the hotkey and RefreshAutopilot, which closes the autopilot's
 * dialog after that condition turns false.
 */
#include "client/live/menu/live_menu.hpp"

#include <ranges>

#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/other_cards_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/input/input_system.hpp"
#include "engine/ui/popup.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::LiveMenu {

using namespace engine;

namespace {

bool CanSeeOtherPlayersCards(const GameLinks& links) {
    return links.IsFinished() || !links.Settings->CardHoldingsAndReceivesFogged;
}

bool PlaysInCycles(const GameLinks& links) {
    return links.Settings->MoveOrder == MoveOrderEnum::NoLuckCycle;
}

bool HasTeammates(const GameLinks& links) {
    const GamePlayer* us = links.Us();
    // NoTeam has to be ruled out first, or players without a team would all match one another as
    // teammates.
    return us && us->Team != NoTeam && !links.IsFinished() &&
           std::ranges::any_of(Values(links.GameDetails().Players), [us](const GamePlayer& player) {
               return player.ID() != us->ID() && player.Team == us->Team;
           });
}

/// A running tutorial flashes its hint instead. Tells whether the autopilot was opened.
bool AutopilotClicked(LiveVM& vm, StackRef stack) {
    if (vm.TutorialIsActive(true)) {
        return false;
    }
    Open::Autopilot(stack, vm);
    return true;
}

/// While a tutorial leads, the menu stays open under the hint that flashes; otherwise it closes behind the autopilot.
Node AutopilotEntry(Live& live, LiveVM& vm) {
    ButtonRef entry;
    const Node item = MenuToggle(entry, "Autopilot").WithIcon("smart_toy");
    entry->Clicked.Add([&live, &vm] {
        // AutopilotClicked stands first because it does the work; tested after the popup, it would
        // not run when no menu is open.
        if (AutopilotClicked(vm, live.Stack()) && live.MenuPopup) {
            live.MenuPopup->Close();
        }
    });
    return item;
}

/// Checked in every frame while the menu is open, but not while tests drive the pointer.
void CloseWhenThePointerMovesAway(Live& live) {
    if (!live.MenuPopup || ConfigurationVM::IsAutomatedTest()) {
        return;
    }
    Popup& popup = *live.MenuPopup;
    // The count lives in the lambda and starts from 0 with each opening: the calls that raise it
    // to 1 and 2 return early, and the third is the first to measure. Frames without a panel are
    // not counted.
    PmqExtenz::StartMouseMove(popup, [&popup, frames = 0]() mutable {
        const Object* panel = popup.Owner().ChildCount() > 0 ? &popup.Owner().Child(0) : nullptr;
        // The menu has its place only once it has been laid out.
        if (!panel || ++frames < 3) {
            return;
        }
        // In units of the interface, from the screen's corner.
        const float scale = UIScale::CanvasScale();
        const Rect pixels = panel->RectTransform().ScreenRect();
        // At a scale of 2 a panel 400 pixels wide is 200 units, and the margin of 50 units is 100
        // pixels, so the margin grows with the interface.
        const Rect menu{pixels.X / scale, pixels.Y / scale, pixels.Width / scale, pixels.Height / scale};
        // The mouse and every touch are judged together, so a finger still on the menu keeps it
        // open wherever the mouse position lies.
        std::vector<Vector2> cursors{Input().MousePosition() / scale};
        for (const Touch& touch : Input().Touches()) {
            cursors.push_back(touch.Position / scale);
        }
        if (CursorsMovedAway(menu, cursors)) {
            LoggingVM::Log("Live", "Closing menu since cursor moved away");
            popup.Close();
        }
    });
}

std::string TeammatesOrdersCaption(Live& live) {
    return live.FadedOrders().IsEnabled() ? "Hide Teammates Orders" : "Show Teammates Orders";
}

/// A switch: the menu stays open, and the caption says what a click does next.
Node TeammatesOrdersEntry(Live& live) {
    ButtonRef entry;
    const Node item = MenuToggle(entry, TeammatesOrdersCaption(live)).WithIcon("group");
    entry->Clicked.Add([&live, entry] {
        // Switched before the caption is read, since the caption follows the new state.
        live.FadedOrders().SetIsEnabled(!live.FadedOrders().IsEnabled());
        if (entry) {
            entry->Owner().GetInChildren<Label>()->SetText(TeammatesOrdersCaption(live));
        }
    });
    return item;
}

}  // namespace

bool ShowAutopilotButton(const Live& live) {
    const LiveVM* vm = live.ActiveVM();
    if (!vm) {
        return false;
    }
    const GamePlayer* us = vm->Links.Us();
    return us && us->State == GamePlayerState::Playing;
}

void RefreshAutopilot(Live& live) {
    const bool wasShown = live.AutopilotButtonShown;
    live.AutopilotButtonShown = ShowAutopilotButton(live);
    // Only the step from shown to hidden goes on. Refreshes that find it hidden already stop here,
    // so the loss starts one delay, not one for every refresh.
    if (!wasShown || live.AutopilotButtonShown) {
        return;
    }
    // A player who is out of the game has nothing for it to play, so it stops, after a moment to read the news.
    TimerVM::Delay("AutopilotHiding-DontPauseTests", 5000, live.Owner().Token().Bind([&live] {
        // The dialogs are looked up when the delay ends, so an autopilot opened in the meantime is
        // closed too.
        for (Object* child : live.GenericContainer().Children()) {
            if (AutopilotDialog* autopilot = child->Get<AutopilotDialog>(); autopilot && autopilot->IsOpenOrOpening()) {
                autopilot->OpenOrCloseAutopilot(false);
            }
        }
    }));
}

bool CursorsMovedAway(const Rect& menu, const std::vector<Vector2>& cursors) {
    // Being out on one side is enough: with a menu from x 100 to 300 and the margin of 50, a
    // cursor at x 360 is away, while 350 still counts as near if its y is near too. An empty list
    // would count as away; the menu's own watch always passes the mouse.
    return std::ranges::all_of(cursors, [&menu](Vector2 cursor) {
        return cursor.x > menu.XMax() + kMouseAwayMargin || cursor.x < menu.X - kMouseAwayMargin ||
               cursor.y > menu.YMax() + kMouseAwayMargin || cursor.y < menu.Y - kMouseAwayMargin;
    });
}

bool ShowStatisticsButton() {
    // A right that comes with membership.
    const Player* player = SignIn::CurrentPlayerOpt();
    return SignIn::IsSignedIn() && player && player->Flags.IsEnabled(PlayerFlags::CanUseStatisticsPanel);
}

void ToggleAutopilotByHotkey(Live& live) {
    if (ShowAutopilotButton(live)) {
        AutopilotClicked(*live.VM(), live.Stack());
    }
}

void Open(Live& live) {
    LiveVM* found = live.ActiveVM();
    if (!found || !found->IsLoaded()) {
        return;
    }
    LiveVM& vm = *found;
    const GameLinks& links = vm.Links;
    const StackRef stack = live.Stack();
    const bool building = vm.IsIn(LiveStateKind::BuildingTurn);
    // First, an entry for each mod that offers a menu: the mod that the game added last stands at the top.
    const Node modEntries = Column();
    if (ClientModScripts* scripts = live.ModScripts()) {
        // Collected first, because the reversal needs a sequence that can be walked backwards and
        // holds only the mods that take part.
        std::vector<const Mod*> menus;
        for (const Mod& mod : Values(links.Mods)) {
            if (mod.HandlesHook(ModHook::Client_PresentMenuUI)) {
                menus.push_back(&mod);
            }
        }
        for (const Mod* mod : menus | std::views::reverse) {
            // The click keeps the mod's ID rather than the pointer, so it does not depend on where
            // the mod is stored by then.
            MenuItem(RichTextUtility::Literal("Mod: " + mod->Name),
                     [scripts, modID = mod->ID] { scripts->MenuClicked(modID); })
                .WithIcon("extension")
                .AddTo(modEntries.Get());
        }
    }
    // The conditions are worked out once, while the list is built, so an open menu does not follow
    // the game: an entry hidden or disabled now stays so until the next opening. The handlers hold
    // this view-model by reference, so they act on the game that the menu was opened for.
    live.MenuPopup = ShowMenu(
        live.MenuBtn->Owner(),
        {modEntries,
         MenuItem("Analyze attack", [&vm, stack] { Open::AttackAnalysis(stack, vm, 10); }).WithIcon("calculate"),
         MenuItem("Statistics", [&vm, stack] { Open::GameStatistics(stack, vm, false); })
             .WithIcon("bar_chart")
             .Hidden(!ShowStatisticsButton()),
         AutopilotEntry(live, vm).Hidden(!ShowAutopilotButton(live)),
         MenuItem("Game settings", [&live] { live.OpenViewGameSettingsDialog(); }).WithIcon("tune"),
         MenuItem("History", [&vm] { vm.History().FirstTurnClick(); })
             .WithIcon("history")
             .Disabled(!vm.CanActivateHistory()),
         MenuItem("Clear orders",
                  [&vm, &live] {
                      // Asked again at the click, because building holds the state from when the
                      // menu opened and the turn may have moved on since.
                      if (vm.IsIn(LiveStateKind::BuildingTurn)) {
                          // Starting over draws the standing afresh, without the teammates' deployments.
                          vm.BuildingTurn().StartOver([&live] { live.FadedOrders().Refresh(); });
                      }
                  })
             .WithIcon("clear_all")
             .Hidden(!building)
             .Disabled(!vm.CanStartOver()),
         MenuItem("Other players' cards", [&vm, stack] { Open::OtherPlayersCards(stack, vm); })
             .WithIcon("style")
             .Hidden(!CanSeeOtherPlayersCards(links)),
         MenuItem("Active cards", [&vm, stack] { ActiveCardsDialog::Open(stack, vm); })
             .WithIcon("timelapse")
             .Hidden(!live.CardsStrip || !live.CardsStrip->ViewActiveEnabled),
         MenuItem("Move order", [&vm, stack] { Open::MoveOrder(stack, vm); })
             .WithIcon("format_list_numbered")
             .Hidden(!PlaysInCycles(links)),
         TeammatesOrdersEntry(live).Hidden(!HasTeammates(links)),
         MenuItem("Vote to end", [&vm, stack] { Open::VoteToEnd(stack, vm); })
             .WithIcon("how_to_vote")
             .Hidden(!vm.VoteToEndButtonEnabled()),
         MenuItem(vm.SurrenderButtonText(), [&vm] { vm.SurrenderClick(); })
             .WithIcon("flag")
             .Disabled(!vm.SurrenderButtonEnabled())
             .Named(std::string(kSurrenderItem))});
    vm.Trigger(BalloonTrigger::OpenMenu);
    // However it closes: a press outside it, Escape, or a click on an entry after the entry has done its work.
    live.MenuPopup->Closed.Add(live.Owner(), [&live] {
        // Looked up anew, since the menu can close after the view-model it was opened with is no
        // longer active.
        if (LiveVM* active = live.ActiveVM()) {
            active->Trigger(BalloonTrigger::CloseMenu);
        }
    });
    // Comes after ShowMenu, as it does nothing until MenuPopup is set.
    CloseWhenThePointerMovesAway(live);
}

}  // namespace quorvel::LiveMenu
