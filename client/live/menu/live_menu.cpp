#include "client/live/menu/live_menu.hpp"

#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/other_cards_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/platform/openers/openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"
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

/// A right that comes with membership.
bool CanUseStatistics() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return SignIn::IsSignedIn() && player && player->Flags.IsEnabled(PlayerFlags::CanUseStatisticsPanel);
}

bool HasTeammates(const GameLinks& links) {
    const GamePlayer* us = links.Us();
    return us && us->Team != NoTeam && !links.IsFinished() &&
           std::ranges::any_of(Values(links.GameDetails().Players), [us](const GamePlayer& player) {
               return player.ID() != us->ID() && player.Team == us->Team;
           });
}

/// A running tutorial flashes its hint instead.
void AutopilotClicked(LiveVM& vm, StackRef stack) {
    if (!vm.TutorialIsActive(true)) {
        Open::Autopilot(stack, vm);
    }
}

}  // namespace

bool ShowAutopilotButton(const Live& live) {
    const LiveVM* vm = live.VM();
    if (!vm || vm->IsDisposed()) {
        return false;
    }
    const GamePlayer* us = vm->Links.Us();
    return us && us->State == GamePlayerState::Playing;
}

void ToggleAutopilotByHotkey(Live& live) {
    if (ShowAutopilotButton(live)) {
        AutopilotClicked(*live.VM(), live.Stack());
    }
}

void Open(Live& live) {
    LiveVM* found = live.VM();
    if (!found || found->IsDisposed() || !found->IsLoaded()) {
        return;
    }
    LiveVM& vm = *found;
    const GameLinks& links = vm.Links;
    const StackRef stack = live.Stack();
    const bool building = vm.IsIn(LiveStateKind::BuildingTurn);
    // First, an entry for each mod that offers a menu.
    const Node modEntries = Column();
    if (ClientModScripts* scripts = live.ModScripts()) {
        for (const Mod& mod : Values(links.Mods)) {
            if (mod.HandlesHook(ModHook::Client_PresentMenuUI)) {
                MenuItem(RichTextUtility::Literal("Mod: " + mod.Name),
                         [scripts, modID = mod.ID] { scripts->MenuClicked(modID); })
                    .WithIcon("extension")
                    .AddTo(modEntries.Get());
            }
        }
    }
    live.MenuPopup = ShowMenu(
        live.MenuBtn->Owner(),
        {modEntries,
         MenuItem("Analyze attack", [&vm, stack] { Open::AttackAnalysis(stack, vm, 10); }).WithIcon("calculate"),
         MenuItem("Statistics", [&vm, stack] { Open::GameStatistics(stack, vm, false); })
             .WithIcon("bar_chart")
             .Hidden(!CanUseStatistics()),
         MenuItem("Autopilot", [&vm, stack] { AutopilotClicked(vm, stack); })
             .WithIcon("smart_toy")
             .Hidden(!ShowAutopilotButton(live)),
         MenuItem("Game settings", [&live] { live.OpenViewGameSettingsDialog(); }).WithIcon("tune"),
         MenuItem("History", [&vm] { vm.History().FirstTurnClick(); })
             .WithIcon("history")
             .Disabled(!vm.CanActivateHistory()),
         MenuItem("Clear orders",
                  [&vm, &live] {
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
         MenuItem(live.FadedOrders().IsEnabled() ? "Hide Teammates Orders" : "Show Teammates Orders",
                  [&live] { live.FadedOrders().SetIsEnabled(!live.FadedOrders().IsEnabled()); })
             .WithIcon("group")
             .Hidden(!HasTeammates(links)),
         MenuItem("Vote to end", [&vm, stack] { Open::VoteToEnd(stack, vm); })
             .WithIcon("how_to_vote")
             .Hidden(!vm.VoteToEndButtonEnabled()),
         MenuItem(vm.SurrenderButtonText(), [&vm] { vm.SurrenderClick(); })
             .WithIcon("flag")
             .Disabled(!vm.SurrenderButtonEnabled())
             .Named(std::string(kSurrenderItem))});
    vm.Trigger(BalloonTrigger::OpenMenu);
}

}  // namespace quorvel::LiveMenu
