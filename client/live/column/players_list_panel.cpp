#include "client/live/column/players_list_panel.hpp"

#include "client/live_dialogs/players/players_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr int kWaitTextSeconds = 5;

}  // namespace

void PlayersListPanel::Build() {
    // The note on whom the game waits for follows the players, so that it never squeezes them out of sight.
    Content(FloatingPanel(Row(Subheading("Players").Share(), Caption(CountLabel, "")),
                          Scroll(Column().Gap(Theme::kItemGap).As(TeamsContainer),
                                 Notice({WaitText, ""}, Tone::Neutral).As(WaitTextContainer).Hidden())
                              .GrowHeight())
                .Named("PlayersList")
                .Stretched());
}

void PlayersListPanel::Init(LiveVM& root) {
    PlayersSummaryVM* vm = PlayersSummaryVM::Of(root);
    if (!vm) {
        return;
    }
    int players = 0;
    for (const auto& team : vm->Teams) {
        const Node rows = List();
        for (const auto& player : team->Players) {
            CreateView<PlayersSummaryPlayer>(&rows.Get(), StackRef(root.Stack), root, *player);
            ++players;
        }
        // A heading only for a real team of more than one.
        const bool heading = team->Players.size() > 1 && team->TeamID != NoTeam;
        (heading ? Section(GamePlayer::TeamName(team->TeamID), rows) : rows).AddTo(*TeamsContainer);
    }
    CountLabel->SetText(std::to_string(players));
    SetWaitText(vm->WaitText.CurrentValue());
    vm->WaitText.Subscribe(Bind([this](const std::string& text) { SetWaitText(text); }));
    // A row's status and income come and go as the game moves, a line each, and the note grows a line as the time
    // waited is written longer: the list asks for its new height rather than scrolling the note out of sight.
    _toldHeight = WantedHeight();
    vm->Changed.Add(*this, [this] { TellIfTheHeightChanged(); });
    const auto hide = [this](bool hidden) { TeamsContainer->GetOrAdd<CanvasGroup>().SetAlpha(hidden ? 0.f : 1.f); };
    hide(vm->Hidden.CurrentValue());
    vm->Hidden.Subscribe(Bind(hide));
    PmqExtenz::StartPoll(*this, kWaitTextSeconds, root.Token().While([vm] {
        vm->RefreshWaitText();
        return true;
    }));
}

void PlayersListPanel::SetWaitText(const std::string& text) {
    const bool changed = WaitTextContainer->IsActiveSelf() != !text.empty();
    WaitTextContainer->SetActive(!text.empty());
    WaitText->SetText(text);
    if (changed) {
        _toldHeight = WantedHeight();
        WantedHeightChanged.Raise();
    } else {
        TellIfTheHeightChanged();
    }
}

void PlayersListPanel::TellIfTheHeightChanged() {
    const float wanted = WantedHeight();
    if (wanted != _toldHeight) {
        _toldHeight = wanted;
        WantedHeightChanged.Raise();
    }
}

float PlayersListPanel::WantedHeight() const {
    // The list scrolls, and asks for the height of all that it holds.
    return MeasureOf(Owner().Child(0), kVertical).Preferred;
}

}  // namespace quorvel
