#include "client/screens/clans/wars/clan_war_timeslot.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/scheduling/counted_actions.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kMapThumbWidth = 120;
constexpr float kMapThumbHeight = 68;
constexpr float kViewGameWidth = 100;
/// While the start is overdue the timeslot is read again this often (in ticks of the status line, 0.2 s each): a
/// socket that was cut while the player waited has missed the push that tells of the start.
constexpr int kOverdueReadTicks = 25;
/// A start longer ago than this is not announced.
constexpr TimeSpan kAnnounceWithin = TimeSpan::FromHours(1);

struct TimeslotState {
    /// The open screens of each timeslot; the first subscribes its channel and the last unsubscribes it.
    std::map<int, std::unique_ptr<InstanceCounter>> Counters;
    std::set<int> DoneStartedEvent;
    std::vector<ClanWarTimeslotScene*> Open;
    Lifetime Listening;
    bool Listens = false;
};

TimeslotState& State() {
    return RunState<TimeslotState>();
}

std::string Channel(int timeslotID) {
    return fmt::format("Timeslot_{}", timeslotID);
}

std::optional<PlayerIDType> SignedInID() {
    return SignIn::IsSignedIn() ? SignIn::PlayerIDOrNull() : std::nullopt;
}

bool Listed(const GetClanWarTimeslotReturn& data, TemplateIDType templateID) {
    const std::optional<PlayerIDType> me = SignedInID();
    const auto found = data.VisibleQueued.find(templateID);
    return me && found != data.VisibleQueued.end() && SharedUtility::Contains(found->second, *me);
}

}  // namespace

// The screen.

ClanWarTimeslotScene::ClanWarTimeslotScene(StackRef stack, int timeslotID)
    : Screen(stack, "Clan War Timeslot"), _timeslotID(timeslotID) {}

ClanWarTimeslotScene::~ClanWarTimeslotScene() {
    TimeslotState& state = State();
    std::erase(state.Open, this);
    if (const auto counter = state.Counters.find(_timeslotID); counter != state.Counters.end()) {
        counter->second->Decrement();
    }
}

void ClanWarTimeslotScene::Init(StackRef stack, int timeslotID) {
    TimeslotState& state = State();
    if (!state.Listens) {
        state.Listens = true;
        Message::HandleClanWarTimeslotUpdate.Listen(state.Listening,
                                                    [](int id, const std::optional<GetClanWarTimeslotReturn>& data) {
                                                        // A push without a state says that the queues changed
                                                        // before the start, which each screen reads again as its
                                                        // player may see them.
                                                        if (data) {
                                                            SocketUpdateEvent(id, *data);
                                                        } else {
                                                            QueuesChanged(id);
                                                        }
                                                    });
    }
    auto& counter = state.Counters[timeslotID];
    if (!counter) {
        counter = std::make_unique<InstanceCounter>([timeslotID] { Sockets::Subscribe(Channel(timeslotID)); },
                                                    [timeslotID] { Sockets::Unsubscribe(Channel(timeslotID)); });
    }
    counter->Increment();
    ClanWarTimeslotScene& scene = MakeScreen<ClanWarTimeslotScene>(stack, timeslotID);
    state.Open.push_back(&scene);
    scene.Refresh(scene.Bind([&scene] { scene.SetUp(); }));
}

void ClanWarTimeslotScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(CardPanel(Row(Glyph("schedule"), Paragraph({StatusLabel, ""}).Grow())).As(StatusCard),
                      Column().As(Templates).Gap(Theme::kGroupGap))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
}

void ClanWarTimeslotScene::Refresh(Action contOpt) {
    Read(Stack(), std::move(contOpt));
}

void ClanWarTimeslotScene::Read(StackRef waitOn, Action contOpt) {
    Message::GetClanWarTimeslotAsync(
        SignIn::AuthOpt(), _timeslotID,
        WaitDialogVM::During(waitOn, "Getting timeslot...", "GetClanWarTimeslot",
                             Bind([this, contOpt](Reply<std::optional<GetClanWarTimeslotReturn>> reply) {
                                 if (reply.Is(ErrorTypes::ClanWarTimeslotKeyNotFound)) {
                                     AlertVM::DoPopup(Stack(), "Timeslot not found");
                                     if (!_pushed) {
                                         Owner().Destroy();
                                     }
                                     return;
                                 }
                                 // A screen that never showed gives up its hold on the timeslot's channel before
                                 // the error is reported.
                                 if (reply.Error && !_pushed) {
                                     Owner().Destroy();
                                 }
                                 _data = std::move(reply.Require());
                                 if (contOpt) {
                                     contOpt();
                                 }
                                 PostRefresh();
                             })));
}

void ClanWarTimeslotScene::SetUp() {
    for (const GameTemplateInfo& info : _data.Templates) {
        auto& row = CreateView<ClanWarTimeslotTemplate>(Templates.Get(), Stack(), info, GenericContainer(),
                                                        Bind([this] { Refresh({}); }));
        _rows.push_back(&row);
    }
    NudgeStaleClanWar(_data.War, "ClanWarTimeslotScene");
    // A socket that was cut, as one idle for long is, missed what the timeslot pushed meanwhile, such as its start.
    Sockets::ChannelRegained().Add(*this, [this](const std::string& channel) {
        if (channel == Channel(_timeslotID)) {
            Read({}, {});
        }
    });
    PmqExtenz::StartInterval(*this, 0.2, [this] { return UpdateStatusLabel(); });
    UpdateStatusLabel();
    _pushed = true;
    Push();
}

void ClanWarTimeslotScene::PostRefresh() {
    for (ClanWarTimeslotTemplate* row : _rows) {
        row->Refresh(_data);
    }
    if (_data.Timeslot.Started) {
        CheckStartedEvent();
    }
}

void ClanWarTimeslotScene::SocketUpdateEvent(int timeslotID, const GetClanWarTimeslotReturn& data) {
    // A copy, since a screen may close while the others are told.
    const std::vector<ClanWarTimeslotScene*> open = State().Open;
    for (ClanWarTimeslotScene* screen : open) {
        if (screen->_timeslotID == timeslotID && !screen->_rows.empty()) {
            screen->_data = data;
            screen->PostRefresh();
        }
    }
}

void ClanWarTimeslotScene::QueuesChanged(int timeslotID) {
    const std::vector<ClanWarTimeslotScene*> open = State().Open;
    for (ClanWarTimeslotScene* screen : open) {
        if (screen->_timeslotID == timeslotID && !screen->_rows.empty()) {
            // Quietly, without the wait dialog of a refresh that the player asked for.
            screen->Read({}, {});
        }
    }
}

bool ClanWarTimeslotScene::IsQueued(const GetClanWarTimeslotReturn& data) {
    const std::optional<PlayerIDType> me = SignedInID();
    if (!me) {
        return false;
    }
    for (const auto& [templateID, players] : data.VisibleQueued) {
        if (SharedUtility::Contains(players, *me)) {
            return true;
        }
    }
    return false;
}

bool ClanWarTimeslotScene::UpdateStatusLabel() {
    if (_data.Timeslot.Started) {
        StatusLabel->SetText("");
    } else if (!ServerTimeVM::Available()) {
        _serverTime.AskUnlessKnown();
        StatusLabel->SetText("Loading...");
    } else {
        const TimeSpan left = _data.Timeslot.StartTime.ToUniversalTime() - ServerTimeVM::UtcNow();
        if (left < TimeSpan()) {
            StatusLabel->SetText("Starting soon...");
            if (++_ticksOverdue >= kOverdueReadTicks) {
                _ticksOverdue = 0;
                Read({}, {});
            }
        } else if (IsQueued(_data)) {
            StatusLabel->SetText("Starting in " + SharedUtility::TurnForFriendlyStringWithSeconds(left));
        } else {
            StatusLabel->SetText(SharedUtility::TurnForFriendlyStringWithSeconds(left) + " left to join a template");
        }
    }
    StatusCard->SetActive(!StatusLabel->PlainText().empty());
    return true;
}

void ClanWarTimeslotScene::CheckStartedEvent() {
    const std::optional<PlayerIDType> me = SignedInID();
    if (!me || !State().DoneStartedEvent.insert(_timeslotID).second) {
        return;
    }
    if (ServerTimeVM::Available() &&
        ServerTimeVM::UtcNow() - _data.Timeslot.StartTime.ToUniversalTime() > kAnnounceWithin) {
        LoggingVM::Log("ClanWarTimeslotScene", "Skipping alert since it's old");
        return;
    }
    const auto game = std::ranges::find_if(
        _data.GamesMade, [&](const GetClanWarTimeslotGameInfo& made) { return made.Players.contains(*me); });
    if (game != _data.GamesMade.end()) {
        AudioVM::Play(AudioVM::Sound::TurnAdvance);
        AlertVM::DoPrompt(Stack(), "Your game is ready!  Would you like to open it now?", {"Yes", "No"},
                          [stack = StackRef(Stack()), id = game->GameID](int button) {
                              if (button == 0) {
                                  Open::MultiPlayerGame(stack, id, "ClanWarTimeslotSceneStarted", false);
                              }
                          });
    } else if (_data.FreeWins.contains(*me)) {
        AlertVM::DoPopup(Stack(),
                         "No opponent was available for you to play, so you get a free win.  Congratulations!");
    } else if (_data.Timeslot.NoGamesMadeForList().contains(*me)) {
        AlertVM::DoPopup(Stack(), "No game could be made for you.  Please try again in the next timeslot.");
    }
}

// One template.

ClanWarTimeslotTemplate::ClanWarTimeslotTemplate(StackRef stack, GameTemplateInfo info,
                                                 engine::Object& genericContainer, Action refresh)
    : _stack(stack), _info(std::move(info)), _genericContainer(genericContainer), _refresh(std::move(refresh)) {}

std::string ClanWarTimeslotTemplate::TeamText(const GameTemplateInfo& info) {
    std::string name = info.Name;
    std::erase_if(name, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    const char* word = name.find("2v2") != std::string::npos   ? "two"
                       : name.find("3v3") != std::string::npos ? "three"
                                                               : "multiple";
    return fmt::format("Requires {} players from the same clan", word);
}

std::string ClanWarTimeslotTemplate::QueuedText(const GetClanWarTimeslotReturn& data, TemplateIDType templateID) {
    if (!data.Timeslot.Started) {
        const auto hidden = data.HiddenQueued.find(templateID);
        const int n = hidden == data.HiddenQueued.end() ? 0 : hidden->second;
        return fmt::format("{} opponent{} queued", n, n == 1 ? "" : "s");
    }
    const auto visible = data.VisibleQueued.find(templateID);
    if (visible == data.VisibleQueued.end()) {
        return "0 players queued";
    }
    const int n = static_cast<int>(visible->second.size());
    return fmt::format("{} player{} queued", n, n == 1 ? "" : "s");
}

void ClanWarTimeslotTemplate::Build() {
    Content(CardPanel(Row(Picture(MapThumbnail)
                              .Size(kMapThumbWidth, kMapThumbHeight)
                              .Radius(Theme::kControlRadius)
                              .Named("MapThumbnail"),
                          Column(Heading({TemplateNameLabel, RichTextUtility::Literal(_info.Name)}),
                                 Caption({TeamTemplateWarning, ""}), Caption({QueuedLabel, ""}))
                              .Gap(Theme::kTightGap)
                              .Grow(),
                          PrimaryButton(SignupOrWithdrawBtn, "Sign Up"))
                          .Gap(Theme::kGroupGap),
                      Wrap().As(VisibleQueuedContainer),
                      Column(Caption("Games made"), List().As(GamesMadeContainer),
                             Caption("Free wins and players without a game"), List().As(PlayersWithNoGamesContainer))
                          .Gap(Theme::kTightGap)
                          .As(StartedContainer))
                .Named("Template"));
    // The picture that ships with the game where there is one, else the server's.
    ShowFogMapImage(*MapThumbnail, _info.MapID, _info.MapRevision);
    TeamTemplateWarning->Owner().SetActive(_info.HasTeams);
    if (_info.HasTeams) {
        TeamTemplateWarning->SetText(TeamText(_info));
    }
    SignupOrWithdrawBtn->Clicked.Add(*this, [this] { SignupOrWithdrawClicked(); });
}

bool ClanWarTimeslotTemplate::Queued() const {
    return Listed(_data, _info.ID);
}

void ClanWarTimeslotTemplate::Refresh(GetClanWarTimeslotReturn& data) {
    _data = data;
    const TemplateIDType t = _info.ID;
    QueuedLabel->SetText(QueuedText(_data, t));

    VisibleQueuedContainer->DestroyChildren();
    if (const auto found = data.VisibleQueued.find(t); found != data.VisibleQueued.end()) {
        std::vector<PlayerIDType> players = found->second;
        const auto clanOf = [&](PlayerIDType player) {
            const auto info = data.PlayerMetadata.find(player);
            return info != data.PlayerMetadata.end() && info->second.ClanOpt ? info->second.ClanOpt->ClanID.GetValue()
                                                                             : 0;
        };
        const auto nameOf = [&](PlayerIDType player) {
            const auto info = data.PlayerMetadata.find(player);
            return info == data.PlayerMetadata.end() ? std::string() : ToLower(info->second.Name);
        };
        std::ranges::stable_sort(players, [&](PlayerIDType a, PlayerIDType b) {
            return std::pair(clanOf(a), nameOf(a)) < std::pair(clanOf(b), nameOf(b));
        });
        // The record itself keeps the order, for the next refresh to start from.
        data.VisibleQueued[t] = players;
        _data = data;
        for (const PlayerIDType player : players) {
            ObjectRef row;
            Row().As(row).Gap(Theme::kTightGap).Named("player").AddTo(*VisibleQueuedContainer);
            const auto info = data.PlayerMetadata.find(player);
            MiniProfile::AddAll(_stack, player, info == data.PlayerMetadata.end() ? nullptr : &info->second, *row,
                                {.IncludeTag = true,
                                 .GenericContainerOpt = &_genericContainer,
                                 .IncludeLevel = true,
                                 .AllowWrapping = true,
                                 .IncludeClan = true,
                                 .Bold = false});
        }
    }

    const bool started = _data.Timeslot.Started;
    SignupOrWithdrawBtn->Owner().SetActive(!started);
    if (!started) {
        const bool queued = Queued();
        Restyle(*SignupOrWithdrawBtn, queued ? DangerButton : PrimaryButton);
        SignupOrWithdrawBtn->SetText(queued ? "Withdraw" : "Sign Up");
    }
    StartedContainer->SetActive(started);
    if (!started) {
        return;
    }

    GamesMadeContainer->DestroyChildren();
    for (const GetClanWarTimeslotGameInfo& game : _data.GamesMade) {
        if (game.TemplateID != t) {
            continue;
        }
        ListRow(
            PrimaryButton("View Game", [stack = _stack,
                                        id = game.GameID] { Open::MultiPlayerGame(stack, id, "TimeslotScene", false); })
                .Small()
                .MinWidth(kViewGameWidth),
            Paragraph(RichTextUtility::Literal(game.GameName)).Grow())
            .Named("row")
            .AddTo(*GamesMadeContainer);
    }
    if (GamesMadeContainer->ChildCount() == 0) {
        ListRow(Caption("None")).AddTo(*GamesMadeContainer);
    }

    PlayersWithNoGamesContainer->DestroyChildren();
    const auto addPlayer = [&](PlayerIDType player, const std::string& suffix) {
        ObjectRef row;
        ListRow(Row().As(row).Gap(Theme::kTightGap)).Named("row").AddTo(*PlayersWithNoGamesContainer);
        const auto info = _data.PlayerMetadata.find(player);
        MiniProfile::AddAll(_stack, player, info == _data.PlayerMetadata.end() ? nullptr : &info->second, *row,
                            {.IncludeTag = false,
                             .GenericContainerOpt = &_genericContainer,
                             .Suffix = suffix,
                             .IncludeLevel = true,
                             .AllowWrapping = true,
                             .IncludeClan = true});
    };
    for (const auto& [player, templateID] : _data.FreeWins) {
        if (templateID == t) {
            addPlayer(player, " (free win)");
        }
    }
    for (const auto& [player, templateID] : _data.Timeslot.NoGamesMadeForList()) {
        if (templateID == t) {
            addPlayer(player, "");
        }
    }
    if (PlayersWithNoGamesContainer->ChildCount() == 0) {
        ListRow(Caption("None")).AddTo(*PlayersWithNoGamesContainer);
    }
}

void ClanWarTimeslotTemplate::SignupOrWithdrawClicked() {
    const Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    if (!player || !player->ClanID) {
        AlertVM::DoPopup(_stack,
                         "You must be in a clan to participate in Clan Wars.  Join a clan via the upper right button");
        return;
    }
    const int timeslot = _data.Timeslot.ID;
    if (Queued()) {
        Message::ClanWarTimeslotSignupAsync(
            SignIn::AuthOpt(), timeslot, std::nullopt,
            WaitDialogVM::During(_stack, "Withdrawing...", "ClanWarTimeslotSignup", Bind([this](const Reply<>& reply) {
                                     if (reply.Is(ErrorTypes::ClanKeyNotFound)) {
                                         AlertVM::DoPopup(_stack, "You must be in a clan to participate in clan wars.");
                                         SignInUtility::RefreshPlayer(_stack, {});
                                         return;
                                     }
                                     if (reply.Is(ErrorTypes::TimeslotAlreadyStarted)) {
                                         AlertVM::DoPopup(_stack,
                                                          "Could not withdraw since the timeslot has already started");
                                         return;
                                     }
                                     reply.ThrowIfError();
                                     _refresh();
                                 })));
        return;
    }
    Message::ClanWarTimeslotSignupAsync(
        SignIn::AuthOpt(), timeslot, _info.ID,
        WaitDialogVM::During(
            _stack, "Signing up...", "ClanWarTimeslotSignup", Bind([this](const Reply<>& reply) {
                static const std::pair<ErrorTypes, const char*> kRefusals[] = {
                    {ErrorTypes::TimeslotAlreadyStarted, "Could not sign up since the timeslot has already started"},
                    {ErrorTypes::AlreadyParticipatedInClanWarToday,
                     "You've already participated in a clan war game today.  Try again after midnight UTC"},
                    {ErrorTypes::CannotJoinClanWarSinceYourClanIsTooBig,
                     "You cannot join the clan war because 40 players from your clan have already participated in "
                     "this clan war.  You should join a smaller clan if you wish to play in clan wars."},
                    {ErrorTypes::CannotJoinClanWarFromTwoClans,
                     "You cannot participate in the same clan war season from two different clans.  You must wait "
                     "for the next season to start to participate in clan wars."},
                };
                for (const auto& [error, text] : kRefusals) {
                    if (reply.Is(error)) {
                        AlertVM::DoPopup(_stack, text);
                        return;
                    }
                }
                reply.ThrowIfError();
                _refresh();
            })));
}

}  // namespace quorvel
