#include "client/screens/main_menu/multi_player_tab.hpp"

#include <utility>

#include <fmt/format.h>

#include "client/live/colors/local_colors_persistence.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/create.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/text.hpp"
#include "client/ui/widgets/effects.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_captions.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"

namespace quorvel {
namespace {

using namespace engine;

// A game's box in the list of games: small enough for a row of them beside the game's name, with a hairline edge
// around it and a dot, an X, an O or an A inside.
constexpr float kBoxSize = 17;
constexpr float kBoxEdge = 1;
constexpr float kDotSize = 9;
/// Unread public chat in yellow, and unread team and private messages in the pale green of a team's chat.
const std::string kUnreadPublicChatColor = Utility::ColorToHexString(Theme::kUnreadPublicChat.ToBytes());
const std::string kUnreadMessagesColor = Utility::ColorToHexString(Theme::kUnreadMessages.ToBytes());

constexpr auto kArea = "MultiPlayerTab";

/// The filter button, once shown, stays for the run.
struct FilterShown {
    bool EverShown = false;
};

/// A hint in a game's row leaves in sight the game's name and state, and the seats and settings under them: it opens
/// above or below them all.
std::function<std::vector<Rect>()> GameNameKeptClear(const MyGamesGame& row) {
    return [name = row.GameNameLabel, info = row.InfoLabel, seats = row.BoxesContainer,
            settings = row.SettingsIconsContainer] {
        std::optional<Rect> kept;
        for (const Object* shown :
             {name ? &name->Owner() : nullptr, info ? &info->Owner() : nullptr, seats.Get(), settings.Get()}) {
            if (shown && shown->IsActiveInHierarchy()) {
                const Rect rect = shown->RectTransform().ScreenRect();
                kept = kept ? kept->Union(rect) : rect;
            }
        }
        return kept ? std::vector{*kept} : std::vector<Rect>();
    };
}

bool Nameless() {
    return SignIn::SignedOutOrSignedInNameless();
}

MyGamesFilters SentFilters() {
    MyGamesFilters filters;
    if (const Player* player = SignIn::CurrentPlayerOpt()) {
        filters.Filter = player->DefaultFilters.Filter;
    }
    filters.Sort = MyGamesSort::Actionable;
    filters.NumberPerPage = 2147483647;
    return filters;
}

/// A player's square: grey around the player's colour, or the colour that this device gave them in the game, with
/// the mark that the box carries.
Node PlayerBox(const MyGamesGameVMBox& box, const Dictionary<PlayerIDType, GameColor>& localColors) {
    const auto local = localColors.find(box.PlayerID);
    const Color fill = local != localColors.end() && !box.DrawO ? Utility::ColorFromGameColor(local->second)
                                                                : Color::FromRgb(box.BackgroundColor);
    Node inner = Column().Size(kBoxSize).Background(fill).Radius(Theme::kSmallRadius).Align(Alignment::MiddleCenter);
    if (box.DrawX) {
        Append(inner, {Glyph("close", Theme::kSwatchSize).Tint(Theme::TextOn(fill))});
    } else if (box.DrawO) {
        Append(inner, {Line("O").FontSize(Theme::kCaptionType.Size).Tint(Theme::TextOn(fill)).Centered()});
    } else if (box.DrawA) {
        Append(inner, {Line("A").FontSize(Theme::kCaptionType.Size).Bold().Tint(Theme::TextOn(fill)).Centered()});
    } else if (box.DrawDot) {
        Append(inner, {Glyph("circle", kDotSize).Tint(Color::FromRgb(box.DotColor))});
    }
    Node outer = Column(inner)
                     .Size(kBoxSize + 2 * kBoxEdge)
                     .Background(Color::FromRgb(MyGamesGameVM::BoxStrokeColor))
                     .Radius(Theme::kSmallRadius)
                     .Padding(kBoxEdge);
    if (box.IsBlacklisted) {
        outer = Overlay(outer, Glyph("block", Theme::kSwatchSize).Tint(Theme::kDanger));
    }
    return outer;
}

}  // namespace

// A game row.

MyGamesGame::MyGamesGame(SceneStack& stack, GameInfo game, MyGamesGameVMMode mode, bool myGamesPage)
    : _stack(stack), _game(std::move(game)), _mode(mode), _myGamesPage(myGamesPage) {}

std::string MyGamesGame::CoinsText(int entryFee, int prize) {
    if (entryFee < 1 && prize < 1) {
        return {};
    }
    const std::string fee =
        entryFee == 0 ? "Free!" : SharedUtility::ToCommaString(entryFee) + (entryFee == 1 ? " coin." : " coins.");
    return fmt::format("Entry fee: {}  Prize: {} coins.", fee, SharedUtility::ToCommaString(prize));
}

std::string MyGamesGame::NoticeLine(const MyGamesGameVM& vm, bool myGamesPage) {
    std::vector<std::string> notices;
    const auto add = [&](const std::string& color, const std::string& text) {
        notices.push_back(fmt::format("<color={}>{}</color>", color, RichTextUtility::Literal(text)));
    };
    if (const auto turn = vm.GetTurnNotificationText(myGamesPage)) {
        add("red", *turn + ".");
    }
    if (vm.Game.PublicChatWaiting) {
        add(kUnreadPublicChatColor, "Unread public chat messages.");
    }
    if (vm.Game.TeamChatWaiting) {
        add(kUnreadMessagesColor, "Unread team chat messages.");
    }
    if (vm.Game.PrivateMessagesWaiting) {
        add(kUnreadMessagesColor, "Unread private messages.");
    }
    return fmt::format("{}", fmt::join(notices, " "));
}

void MyGamesGame::Build() {
    VM.Init(ConfigurationVM::Settings(), _mode, _game, SignIn::CurrentPlayerOpt(), nullptr);
    const std::string notice = NoticeLine(VM, _myGamesPage);
    TimeSpan boot = _game.DirectBoot;
    if (_mode == MyGamesGameVMMode::MultiPlayerGame) {
        boot = boot + _game.TimeBanked;
    } else if (_game.SettingsOpt) {
        boot = boot + _game.SettingsOpt->InitialBank;
    }
    const std::string bootText = _game.DirectBoot == TimeSpan::Zero ? "" : SharedUtility::BootTimeFriendlyString(boot);
    std::string coins;
    if (VM.IsCoins()) {
        coins = CoinsText(_game.CoinEntryFee, _game.CoinPrize);
        if (coins.empty() && _game.TournamentOpt && _game.TournamentOpt->CoinStructureOpt) {
            const TournamentCoinStructure& terms = *_game.TournamentOpt->CoinStructureOpt;
            coins = "Tournament: " + TournamentCoinStructure::ToText(_game.TournamentOpt->State, terms.CreationCost,
                                                                     terms.EntryFee, terms.Prizes, false, false, false);
        }
    }
    const std::optional<std::string> inPlaceOfBoxes = VM.TextInPlaceOfBoxes();

    Content(ListRow(Picture(MapThumbnail)
                        .Width(Theme::kThumbnailWidth)
                        .Aspect(Theme::kThumbnailAspect)
                        .Radius(Theme::kControlRadius),
                    Column(Paragraph({GameNameLabel, RichTextUtility::Literal(Utility::Censor(_game.Name))})
                               .Tint(Theme::kStrongText),
                           Caption({InfoLabel, RichTextUtility::Literal(VM.GetInfoLine())}),
                           Caption({YourTurnLabel, notice}).Hidden(notice.empty()),
                           Wrap().Gap(Theme::kTightGap).As(BoxesContainer).Hidden(inPlaceOfBoxes.has_value()),
                           Caption({TextInPlaceOfBoxesLabel, RichTextUtility::Literal(inPlaceOfBoxes.value_or(""))})
                               .Hidden(!inPlaceOfBoxes),
                           Wrap().Gap(Theme::kTightGap).As(SettingsIconsContainer),
                           Caption({CoinsLabel, coins}).Tint(Theme::kWarning).Hidden(coins.empty()))
                        .Gap(Theme::kTightGap)
                        .Grow(),
                    Caption({BootTimeLabel, bootText}).Tint(_game.RealTimeGame ? Theme::kDanger : Theme::kSuccess))
                .OnClick([this] { Open::MultiPlayerGame(_stack, _game.GameID, "MyGamesGame Click", false); }));
    if (!inPlaceOfBoxes) {
        PopulateBoxes();
    }
    SettingsIcons::AddIcons(_stack, *SettingsIconsContainer, SettingsIcons::IconsOf(_game, false), false);
    // The hints of the settings under the seats stand clear of the name as the seats' do.
    for (TooltipTrigger* hint : SettingsIconsContainer->GetAllInChildren<TooltipTrigger>()) {
        hint->KeepClearOpt = GameNameKeptClear(*this);
    }
    ShowGameImage(*MapThumbnail, VM.ImageThumbnail(), _game.MapID, _game.MapRev);
}

void MyGamesGame::PopulateBoxes() {
    const Dictionary<PlayerIDType, GameColor> localColors = LocalColorsPersistence::Storage(_game.GameID);
    for (const MyGamesGameVMBox& box : VM.Boxes) {
        Object& square = PlayerBox(box, localColors).AddTo(*BoxesContainer);
        if (!box.ToolTip.empty()) {
            // The hint of a seat stands clear of the game's name, which the seats sit under.
            Utility::SetTooltip(square, box.ToolTip).KeepClearOpt = GameNameKeptClear(*this);
        }
        // Each team's boxes stand apart.
        if (box.HasTeamSpaceAfter) {
            Space(Theme::kItemGap).AddTo(*BoxesContainer);
        }
    }
}

// The tab.

void MultiPlayerTab::Build() {
    Content(Scroll(
        Column(Wrap(PrimaryButton(CreateMPGameBtn, "Create game").WithIcon("add"),
                    SecondaryButton(OpenGamesBtn, "Open games").WithIcon("travel_explore"),
                    SecondaryButton(PastGamesBtn, "Past games").WithIcon("history"),
                    Row(SecondaryButton(QuickmatchBtn, "Quick-match").WithIcon("bolt"),
                        Badge("Play now!", Tone::Warning).As(QuickmatchBtnHighlight))
                        .Gap(Theme::kItemGap)
                        .As(QuickmatchBtnContainer),
                    Row(SecondaryButton(TournamentsBtn, "Tournaments").WithIcon("emoji_events"),
                        Badge({TournamentsHighlightNumber, "0"}, Tone::Danger).As(TournamentsHighlight))
                        .Gap(Theme::kItemGap)),
               Row(Heading("My games").Grow(), SecondaryButton(FilterBtn, "Filter").Small().WithIcon("filter_list"),
                   IconButton(RefreshBtn, "refresh")),
               List().As(MyGamesGames), Row().As(PagingContainer),
               Section("Open tournament", List().As(OpenTournamentContainer)).As(OpenTournamentRow),
               Section("Suggested game", List().As(OpenGameContainer)).As(OpenGameRow))
            .Gap(Theme::kGroupGap)
            .Padding(Theme::kGroupGap)));
}

MultiPlayerTab::MultiPlayerTab(SceneStack& stack) : _stack(stack) {}

MultiPlayerTab::~MultiPlayerTab() = default;

void MultiPlayerTab::Init(std::function<void()> cont) {
    // It throbs for as long as it shows.
    QuickmatchBtnHighlight->Add<PulsateScale>().ScaleAmount = 0.08f;
    QuickmatchBtnHighlight->SetActive(false);
    TournamentsHighlight->SetActive(false);
    OpenTournamentRow->SetActive(false);
    OpenGameRow->SetActive(false);
    App().SignInChanged.Add(*this, [this](bool) {
        Logging::Log(kArea, "SignInChanged");
        ListenForMyGames();
        RefreshMyGames(false, {}, false);
    });
    ListenForMyGames();
    // The server told of a change to a game of the player's, such as an invitation: the list shown is loaded again,
    // once for a burst of such news and on the page the player is on; a list out of sight waits to be shown.
    App().MyGamesChanged.Add(*this, [this] {
        if (std::exchange(_reloadPending, true)) {
            return;
        }
        TimerVM::Delay("MultiPlayerTab-Pushed", kPushedReloadMilliseconds, Bind([this] {
                           _reloadPending = false;
                           Logging::Log(kArea, "MyGamesChanged");
                           if (!SignIn::IsSignedIn()) {
                               return;
                           }
                           // Loaded behind the player's back, with no wait over the menu to take a click.
                           if (Owner().IsActiveInHierarchy()) {
                               RefreshMyGames(true, {}, false, false);
                           } else {
                               _dirty = true;
                           }
                       }));
    });
    WireButtons();
    FilterBtn->Owner().SetActive(false);
    RefreshPastGamesButton();
    RefreshMyGames(false, std::move(cont), false);
}

void MultiPlayerTab::ListenForMyGames() {
    const auto id = SignIn::PlayerIDOrNull();
    std::optional<std::string> wanted;
    if (id && !Nameless()) {
        wanted = fmt::format("MyGames.{}", *id);
    }
    if (wanted == _myGamesChannelName) {
        return;
    }
    _myGamesChannel.reset();
    _myGamesChannelName = wanted;
    if (wanted) {
        _myGamesChannel = std::make_unique<SocketSubscription>(*wanted);
    }
}

void MultiPlayerTab::OnDestroy() {
    _myGamesChannel.reset();
    _myGamesChannelName.reset();
    View::OnDestroy();
}

void MultiPlayerTab::NeedsName(const std::string& forAnalytics, std::function<void()> then) {
    if (Nameless()) {
        SignInUtility::PromptForName(_stack, forAnalytics, "Multi-player requires creating a free account",
                                     Bind(std::move(then)));
    } else {
        then();
    }
}

void MultiPlayerTab::WireButtons() {
    CreateMPGameBtn->Clicked.Add(
        *this, [this] { NeedsName("MultiPlayer.CreateGame", [this] { Open::CreateGame(_stack, false); }); });
    OpenGamesBtn->Clicked.Add(*this,
                              [this] { NeedsName("MultiPlayer.OpenGames", [this] { Open::OpenGames(_stack); }); });
    PastGamesBtn->Clicked.Add(*this, [this] {
        if (Nameless()) {
            AlertVM::DoPopup(_stack, "You've played no games.  Once you do, you can select Past Games to see them");
        } else {
            Open::PastGames(_stack);
        }
    });
    QuickmatchBtn->Clicked.Add(*this,
                               [this] { NeedsName("MultiPlayer.Quickmatch", [this] { Open::Quickmatch(_stack); }); });
    TournamentsBtn->Clicked.Add(*this, [this] { Open::Tournaments(_stack); });
    FilterBtn->Clicked.Add(*this, [this] { FilterClicked(); });
    RefreshBtn->Clicked.Add(*this, [this] { RefreshClicked(); });
    PmqExtenz::OnKey(*this, _stack, KeyCode::R, [this] {
        if (SignIn::IsSignedIn() && RefreshBtn->IsInteractable() && Owner().IsActiveInHierarchy()) {
            RefreshClicked();
        }
    });
}

void MultiPlayerTab::RefreshClicked() {
    RefreshBtn->SetInteractable(false);
    RefreshMyGames(false, {}, false);
    TimerVM::Delay("MultiPlayerTab-DontPauseTests", 1500, Bind([this] { RefreshBtn->SetInteractable(true); }));
}

void MultiPlayerTab::RefreshPastGamesButton() {
    PastGamesBtn->Owner().SetActive(SignIn::HasFlag(PlayerFlags::FinishedAMultiPlayerGame));
}

void MultiPlayerTab::Refresh(bool isActive, bool isReturningFromRightScene) {
    const auto id = SignIn::PlayerIDOrNull();
    Logging::Log(kArea, "Refresh isActive={} IsSignedIn={} ID={}", isActive, SignIn::IsSignedIn(),
                 id ? fmt::format("{}", *id) : "null");
    if (!SignIn::IsSignedIn()) {
        return;
    }
    if (isActive) {
        RefreshMyGames(isReturningFromRightScene, {}, false);
    } else {
        _dirty = true;
    }
}

void MultiPlayerTab::TabActivated() {
    AnalyticsVM::Track("MultiPlayerTab.Activated");
    if (SignIn::IsSignedIn()) {
        Logging::Log(kArea, "Msg_TabActivated");
        if (_dirty) {
            RefreshMyGames(false, {}, false);
        }
    }
}

void MultiPlayerTab::RefreshMyGames(bool isReturningFromRightScene, std::function<void()> contOpt, bool saveFilter,
                                    bool showWait) {
    if (Nameless()) {
        EndRefresh(std::nullopt, nullptr, isReturningFromRightScene, contOpt);
        return;
    }
    const MyGamesFilters filters = SentFilters();
    auto loaded = Bind([=, this](Reply<std::optional<MyGamesReturn>> reply) {
        if (!reply.Error && saveFilter) {
            if (Player* player = SignIn::CurrentPlayerOpt()) {
                player->DefaultFilters = filters;
            }
            SignInPersistence::UpdateIfSaved();
        }
        EndRefresh(reply.Error, reply.Value ? &*reply.Value : nullptr, isReturningFromRightScene, contOpt);
    });
    if (!showWait) {
        Message::GetMyGamesAsync(SignIn::AuthOpt(), filters, saveFilter, 0, true, true, std::move(loaded));
        return;
    }
    Message::GetMyGamesAsync(
        SignIn::AuthOpt(), filters, saveFilter, 0, true, true,
        WaitDialogVM::During(_stack, "Getting your games...", "RefreshMyGames", std::move(loaded)));
}

void MultiPlayerTab::EndRefresh(const std::optional<ServerException>& error, const MyGamesReturn* games,
                                bool isReturningFromRightScene, const std::function<void()>& contOpt) {
    RefreshPastGamesButton();
    MyGamesGames->DestroyChildren();
    const auto cont = [&] {
        if (contOpt) {
            contOpt();
        }
    };
    if (error && error->ErrorType != ErrorTypes::CouldNotConnect) {
        cont();
        throw *error;
    }
    if (error) {
        PagingContainer->DestroyChildren();
        EmptyState("cloud_off", "No connection",
                   "Could not connect to the Quorvel server.  Please check your internet connection and try again.")
            .Named("NoConnection")
            .AddTo(*MyGamesGames);
        cont();
        return;
    }
    if (games) {
        ToastVM::NewToasts(games->Toasts);
    }
    _games = games ? games->Games : std::vector<GameInfo>();

    auto& filterShown = RunState<FilterShown>();
    const Player* player = SignIn::CurrentPlayerOpt();
    const bool showFilter = player && (filterShown.EverShown || _games.size() > 4 ||
                                       player->DefaultFilters.Filter != MyGamesFilterType::Default);
    FilterBtn->Owner().SetActive(showFilter);
    if (showFilter) {
        filterShown.EverShown = true;
        FilterBtn->SetText("Filter: " + SharedUtility::Ellipse(
                                            ZkUtility::ToFriendlyStringFilterType(player->DefaultFilters.Filter), 30));
    }

    ShowPages(isReturningFromRightScene && _pager && _paging ? _pager->Offset() : 0);
    InAnyGames = !_games.empty();
    if (!InAnyGames) {
        EmptyState("sports_esports", "You are not in any games.",
                   "Create a game, join an open one, or start a quick-match to play against people.")
            .Named("NoGames")
            .AddTo(*MyGamesGames);
    }
    QuickmatchBtnHighlight->SetActive(!InAnyGames && !(player && player->Level >= 20));
    _dirty = false;
    Logging::Log(kArea, "Done displaying {} games", _games.size());

    const bool tournaments = player && SignIn::HasFlag(PlayerFlags::CanJoinTournaments);
    TournamentsBtn->Owner().Parent()->SetActive(tournaments);
    const int invites = games ? games->TournamentInvitesWaiting : 0;
    TournamentsHighlight->SetActive(tournaments && invites > 0);
    TournamentsHighlightNumber->SetText(fmt::format("{}", invites));

    OpenTournamentRow->SetActive(games && games->OpenTournamentOpt);
    OpenTournamentContainer->DestroyChildren();
    if (games && games->OpenTournamentOpt) {
        Node(CreateView<TournamentInfoControl>(nullptr, _stack, *games->OpenTournamentOpt, true))
            .AddTo(*OpenTournamentContainer);
    }
    OpenGameRow->SetActive(games && games->OpenGameOpt);
    OpenGameContainer->DestroyChildren();
    if (games && games->OpenGameOpt) {
        Node(CreateView<MyGamesGame>(nullptr, _stack, *games->OpenGameOpt, MyGamesGameVMMode::OpenGame, false))
            .AddTo(*OpenGameContainer);
    }
    cont();
}

void MultiPlayerTab::ShowPages(int startingOffset) {
    PagingContainer->DestroyChildren();
    _pager = nullptr;
    _paging = {};
    PagingContainer->SetActive(static_cast<int>(_games.size()) > kGamesPerPage);
    if (_games.empty()) {
        return;
    }
    Paging& paging = CreateView<Paging>(PagingContainer.Get());
    _paging = paging;
    _pager = &paging.Init<GameInfo>(
        _stack, "Games", _games, kGamesPerPage, [this](std::span<const GameInfo> page) { RenderPage(page); }, true,
        true, std::nullopt, startingOffset);
}

void MultiPlayerTab::RenderPage(std::span<const GameInfo> page) {
    MyGamesGames->DestroyChildren();
    for (const GameInfo& game : page) {
        Node(CreateView<MyGamesGame>(nullptr, _stack, game, MyGamesGameVMMode::MultiPlayerGame, true))
            .AddTo(*MyGamesGames);
    }
}

void MultiPlayerTab::FilterClicked() {
    std::vector<std::string> buttons;
    for (const MyGamesFilterType filter : MyGamesVM::Filters) {
        buttons.push_back(ZkUtility::ToFriendlyStringFilterType(filter));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(_stack, "Choose Filter", buttons, Bind([this](int chosen) {
                          if (chosen < 0 || chosen >= static_cast<int>(std::size(MyGamesVM::Filters))) {
                              return;
                          }
                          if (Player* player = SignIn::CurrentPlayerOpt()) {
                              player->DefaultFilters.Filter = MyGamesVM::Filters[chosen];
                          }
                          RefreshMyGames(false, {}, true);
                      }));
}

}  // namespace quorvel
