/*
 * Lists the open games that pass the player's filters, a page at a time, with a dialog to change
 * those filters. Refresh fetches the games and keeps the unfiltered list; RefreshGames derives the
 * shown list, the header and the pager from it. The dialog writes straight into the screen's
 * filters and then calls RefreshGames, so a changed filter takes effect without another request.
 * Opening the screen, the refresh button and returning from a later screen do make a request.
 */
#include "client/screens/games/open_games/open_games_scene.hpp"

#include <fmt/format.h>

#include "client/platform/openers/games.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

// Holds a reference to the caller's filters, not a copy, so they must outlive the dialog. Each
// change applies at once; Done merely closes, and there is nothing to undo the changes.
OpenGamesFiltersDialog::OpenGamesFiltersDialog(StackRef stack, OpenGamesFilters& filters, std::function<void()> changed)
    : Dialog(stack), _filters(filters), _changed(std::move(changed)) {}

void OpenGamesFiltersDialog::Build() {
    DialogWindow("Filter open games",
                 Section("Pace", RadioGroup(RadioButton(BothPacesBtn, "Both real-time and multi-day"),
                                            RadioButton(RealTimeBtn, "Real-time games only"),
                                            RadioButton(MultiDayBtn, "Multi-day games only"))),
                 Section("Mods", RadioGroup(RadioButton(AllModsBtn, "Games with or without mods"),
                                            RadioButton(ModsOnlyBtn, "Only games with mods"),
                                            RadioButton(NoModsBtn, "Only games without mods")))
                     .As(ModsContainer),
                 Section("Hide", Column(SwitchRow(HideLotteryGamesToggle, "Lottery games"),
                                        SwitchRow(HideEntryFeesToggle, "Games with an entry fee"),
                                        SwitchRow(HideNoPrizeToggle, "Games without a prize"))
                                     .Gap(Theme::kItemGap)),
                 Actions(PrimaryButton("Done", [this] { Close(); })))
        .Width(Theme::kDialogWidth);

    // The radios take their state from the filters before their listeners are added below, so that
    // showing the current choice doesn't count as a change and rebuild the list.
    const OpenGamePreference pace = _filters.Pace();
    RealTimeBtn->SetIsOnSilently(pace == OpenGamePreference::RealTimeGames);
    MultiDayBtn->SetIsOnSilently(pace == OpenGamePreference::MultiDayGames);
    BothPacesBtn->SetIsOnSilently(pace == OpenGamePreference::AllGames);
    OnTurnedOn(RealTimeBtn, [this] { _filters.SetPace(OpenGamePreference::RealTimeGames); });
    OnTurnedOn(MultiDayBtn, [this] { _filters.SetPace(OpenGamePreference::MultiDayGames); });
    OnTurnedOn(BothPacesBtn, [this] { _filters.SetPace(OpenGamePreference::AllGames); });

    ModsContainer->SetActive(true);
    // Mods has three states, and exactly one radio matches each. When it is unset, the comparisons
    // with true and with false both fail and only the last radio is on. When it holds false, the
    // last radio stays off, because the test there is for a missing value, not for false.
    ModsOnlyBtn->SetIsOnSilently(_filters.Mods() == true);
    NoModsBtn->SetIsOnSilently(_filters.Mods() == false);
    AllModsBtn->SetIsOnSilently(!_filters.Mods());
    OnTurnedOn(ModsOnlyBtn, [this] { _filters.SetMods(true); });
    OnTurnedOn(NoModsBtn, [this] { _filters.SetMods(false); });
    OnTurnedOn(AllModsBtn, [this] { _filters.SetMods(std::nullopt); });

    // Pairs each switch with the setter it drives, so that one loop can connect them all. A new
    // switch needs an entry here and its initial state below.
    const std::pair<ToggleRef*, void (OpenGamesFilters::*)(bool)> switches[] = {
        {&HideLotteryGamesToggle, &OpenGamesFilters::SetHideLotteryGames},
        {&HideEntryFeesToggle, &OpenGamesFilters::SetHideGamesWithEntryFees},
        {&HideNoPrizeToggle, &OpenGamesFilters::SetHideGamesWithoutPrizes},
    };
    HideLotteryGamesToggle->SetIsOnSilently(_filters.HideLotteryGames());
    HideEntryFeesToggle->SetIsOnSilently(_filters.HideGamesWithEntryFees());
    HideNoPrizeToggle->SetIsOnSilently(_filters.HideGamesWithoutPrizes());
    for (const auto& entry : switches) {
        // The setter and the filters' address go into locals that the listener copies, because the
        // table itself ends with Build.
        void (OpenGamesFilters::*set)(bool) = entry.second;
        OpenGamesFilters* filters = &_filters;
        (*entry.first)->ValueChanged.Add(*this, [filters, set, changed = _changed](bool on) {
            (filters->*set)(on);
            // Runs after the setter, since the callback filters the games again and must see the
            // new value.
            changed();
        });
    }
}

// Connects a radio to its setter. A new choice turns one radio off and another on; reacting only
// to the latter gives one update for each choice. The setter runs before _changed, which reads the
// filters.
void OpenGamesFiltersDialog::OnTurnedOn(ToggleRef& toggle, std::function<void()> then) {
    toggle->ValueChanged.Add(*this, [this, then = std::move(then)](bool on) {
        if (on) {
            then();
            _changed();
        }
    });
}

OpenGamesScene::OpenGamesScene(StackRef stack) : Screen(stack, "Open Games") {}

// Pushes the screen from the refresh's continuation, so it appears with its games in place and not
// with the empty list and the zero count that Build gives it.
void OpenGamesScene::Open(StackRef stack) {
    OpenGamesScene& screen = MakeScreen<OpenGamesScene>(stack);
    screen.Refresh(screen.Bind([&screen] { screen.Push(); }));
}

// Only one takes the singular: 0 gives "0 Open Games", 1 gives "1 Open Game".
std::string OpenGamesScene::HeaderText(int count) {
    return count == 1 ? "1 Open Game" : fmt::format("{} Open Games", count);
}

void OpenGamesScene::Build() {
    ScreenPage(HeaderTools(IconButton(RefreshBtn, "refresh"), TopRightControlPlaceholder()),
               Subheader(Row(Subheading({Header, HeaderText(0)}).Grow(),
                             SecondaryButton(HaveCodeBtn, "I have a code").Small().WithIcon("key"),
                             SecondaryButton(FilterBtn, "Filter").Small().WithIcon("filter_list"))),
               Column(Notice({GamesMissingLabel, ""}, Tone::Warning).As(GamesMissingContainer),
                      List().As(GamesContainer), Embed(PagingContainer))
                   .Gap(Theme::kGroupGap));
    GamesMissingContainer->SetActive(false);
    HaveCodeBtn->Clicked.Add(*this, [this] { PushScreen<GameInviteCodeScene>(Stack()); });
    RefreshBtn->Clicked.Add(*this, [this] { RefreshClicked(); });
    FilterBtn->Clicked.Add(*this, [this] { FilterClicked(); });
    // The hotkey checks the button's state so that it is held back by the same pause as a click
    // after a refresh. Unlike the button, it also requires the player to be signed in.
    AddHotkey(Hotkey{.Key = KeyCode::R, .Callback = Bind([this] {
                                            if (SignIn::IsSignedIn() && RefreshBtn->IsInteractable()) {
                                                RefreshClicked();
                                            }
                                        })});
}

// Fetches the games, then redraws the list and runs the continuation, which may be empty. The
// continuation comes last because Open uses it to show the finished screen.
void OpenGamesScene::Refresh(std::function<void()> contOpt) {
    Message::GetOpenGamesAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(Stack(), "Getting open games...", "GetOpenGameRefresh",
                             Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<GetOpenGamesResult>> reply) {
                                 const GetOpenGamesResult& result = reply.Require();
                                 const std::optional<std::string> skipped = result.GamesSkippedMessageOpt();
                                 // Set on every reply, so a notice from an earlier refresh
                                 // disappears when the new result has no message.
                                 GamesMissingContainer->SetActive(skipped.has_value());
                                 GamesMissingLabel->SetText(skipped.value_or(""));
                                 // Kept unfiltered, so that loosening a filter later can bring
                                 // games back without a request.
                                 _games = result.Games;
                                 RefreshGames();
                                 if (contOpt) {
                                     contOpt();
                                 }
                             })));
}

// Rebuilds everything shown from _games and _filters. Call it after either of them changes.
void OpenGamesScene::RefreshGames() {
    _shown.clear();
    for (const GameInfo& game : _games) {
        if (_filters.GameMatches(game)) {
            _shown.push_back(game);
        }
    }
    Header->SetText(HeaderText(static_cast<int>(_shown.size())));
    // Read before the pager is replaced below, so that a refresh or a filter change starts the new
    // pager from the old one's offset instead of the first page.
    const int offset = _pager ? _pager->Offset() : 0;
    if (_shown.empty()) {
        // Forgetting the pager also drops its offset: when games match again, the list starts from
        // 0.
        _pager = nullptr;
        PagingContainer->Owner().SetActive(false);
        GamesContainer->DestroyChildren();
        EmptyState("travel_explore", "No games matched current filters",
                   "Change the filters, or come back later for new games.")
            .Named("NoGamesMsg")
            .AddTo(*GamesContainer);
        return;
    }
    PagingContainer->Owner().SetActive(true);
    _pager = &PagingContainer->Init<GameInfo>(
        Stack(), "Games", _shown, kGamesPerPage,
        [this](std::span<const GameInfo> page) {
            // Runs for a page of games at a time and clears the container first, which removes the
            // previous page's rows or the message left by an empty result.
            GamesContainer->DestroyChildren();
            for (const GameInfo& game : page) {
                Node(CreateView<MyGamesGame>(nullptr, Stack(), game, MyGamesGameVMMode::OpenGame, false))
                    .AddTo(*GamesContainer);
            }
        },
        true, false, std::nullopt, offset);
}

// Back from a lobby or a game: the games shown may have filled, started or ended meanwhile.
void OpenGamesScene::SceneActivated(SceneAnimation animation) {
    if (animation == SceneAnimation::FromLeft) {
        Refresh({});
    }
}

void OpenGamesScene::RefreshClicked() {
    // Disabled before the request and enabled again by the timer, not by the reply. A slow or
    // failed request therefore doesn't keep the button disabled, and quick repeated clicks don't
    // each send a request.
    RefreshBtn->SetInteractable(false);
    Refresh({});
    TimerVM::Delay("OpenGamesScene-DontPauseTests", 1500, Bind([this] { RefreshBtn->SetInteractable(true); }));
}

void OpenGamesScene::FilterClicked() {
    // Closes the dialog still held from an earlier click before showing another, so two of them
    // don't edit the same filters side by side.
    if (_filtersDialog) {
        _filtersDialog->CloseDialog();
    }
    _filtersDialog =
        ShowDialog<OpenGamesFiltersDialog>(GenericContainer(), Stack(), _filters, Bind([this] { RefreshGames(); }));
}

}  // namespace quorvel
