/*
 * Waits for a real-time quick-match by asking the server repeatedly until it names a game, then
 * swaps this screen for that game. Update sends a check once _nextRequest has passed, and the
 * reply in CheckRequest either ends the wait or sets the time of the next check. A cancel or a
 * push notification can cross a check on its way, so _closed and _closedForGameID record whether
 * the wait is over and for which game. Open screens are listed in a shared register that they
 * enter in Build and leave in OnDestroy.
 */
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/live/game_root.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/settings_view/template_row.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kQuickmatchWaitingSceneArea = "QuickmatchWaitingScene";
/// The first check goes out this soon after the screen opens, and none more often than the longest spacing while
/// one is on its way.
constexpr double kFirstCheckSeconds = 3;
constexpr double kLongestSpacingSeconds = 30;

// Handles rather than pointers, so an entry whose screen is gone tests as empty instead of
// dangling.
struct OpenScreens {
    std::vector<Handle<QuickmatchWaitingScene>> Screens;
};

std::vector<Handle<QuickmatchWaitingScene>>& Registered() {
    return RunState<OpenScreens>().Screens;
}

}  // namespace

QuickmatchWaitingScene::QuickmatchWaitingScene(StackRef stack,
                                               std::optional<Dictionary<std::string, TrueSkillRating>> ratingsOpt,
                                               std::vector<GameTemplateInfo> templates, int requestID,
                                               bool showUncheckInfo, Callbacks callbacks)
    : Screen(stack, "Quickmatch Waiting", "Quick-match"),
      _ratingsOpt(std::move(ratingsOpt)),
      _templates(std::move(templates)),
      _requestID(requestID),
      _showUncheckInfo(showUncheckInfo),
      _callbacks(std::move(callbacks)) {}

// The pointers are good only while the screens live, so use them at once and do not keep them.
std::vector<QuickmatchWaitingScene*> QuickmatchWaitingScene::Open() {
    std::vector<QuickmatchWaitingScene*> open;
    for (const auto& screen : Registered()) {
        if (screen) {
            open.push_back(screen.Get());
        }
    }
    return open;
}

void QuickmatchWaitingScene::OnDestroy() {
    std::erase_if(Registered(), [this](const auto& screen) { return !screen || screen.Get() == this; });
    Screen::OnDestroy();
}

void QuickmatchWaitingScene::Build() {
    const DateTime now = TimeZk::Now();
    // The waiting time and the first check count from the same moment: opened at 10:00:00, the
    // first check goes out with the first Update from 10:00:03 on.
    _nextRequest = now + TimeSpan::FromSeconds(kFirstCheckSeconds);
    _startedWaiting = now;
    std::ranges::stable_sort(_templates, [](const GameTemplateInfo& a, const GameTemplateInfo& b) {
        return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
    });
    ScreenPage(Column(CardPanel(Row(BusyIndicator(), Column(Subheading("Looking for opponents..."),
                                                            Caption("You'll be taken to your game as soon as enough "
                                                                    "players are waiting on one of these templates."))
                                                         .Gap(Theme::kTightGap)
                                                         .Grow())
                                    .Gap(Theme::kItemGap)),
                      Notice("Waiting too long? Check more templates on the quickmatch screen to be matched sooner.",
                             Tone::Accent)
                          .As(UncheckLabel)
                          .Hidden(!_showUncheckInfo),
                      Section("Templates", List().As(TemplatesGroup)),
                      Row(Spacer(), SecondaryButton(CancelBtn, "Cancel").WithIcon("close").Cancels()))
                   .Gap(Theme::kGroupGap));
    for (const GameTemplateInfo& waitedOn : _templates) {
        std::string rating;
        if (_ratingsOpt) {
            rating = QuickmatchTexts::YourRating(
                QuickmatchTexts::RatingIn(*_ratingsOpt, QuickmatchRatingCategory::Template(waitedOn.ID)), 2);
        }
        TemplateRow(Stack(), waitedOn, Fragment({Caption(rating).Named("YourRatingLabel")}), Fragment())
            .Named("QuickmatchWaitingTemplate")
            .AddTo(*TemplatesGroup);
    }
    CancelBtn->Clicked.Add(*this, [this] { CancelClicked(); });
    // The server tells the player's socket of a new game of theirs at once, as of the match made: the wait asks
    // then, rather than at its next turn to ask, which can be half a minute away.
    App().MyGamesChanged.Add(*this, [this] {
        // Update sends when _nextRequest is not later than now, so the present time makes a check
        // due at once, and the wake brings the Update that sends it.
        _nextRequest = TimeZk::Now();
        Owner().Stage().WakeWithin(0);
    });
    // The back key goes the way of the cancel button, so the server hears that the player stopped
    // waiting. The screen stays until the reply, which may still bring a game.
    GetScene()->OverrideBackButtonOpt = [this] {
        CancelClicked();
        return false;
    };
    Registered().emplace_back(*this);
}

void QuickmatchWaitingScene::Update() {
    ErrorHandlerVM::SetMarker1("QuickmatchWaitingScene.Update");
    const DateTime now = TimeZk::Now();
    if (_closed || _nextRequest > now) {
        return;
    }
    // The time is moved on before sending, or the Updates until the reply would send more checks.
    // A check sent at 10:00:03 holds the next back until 10:00:33, unless a reply without a game
    // or a change in the player's games sets another time.
    _nextRequest = now + TimeSpan::FromSeconds(kLongestSpacingSeconds);
    Logging::Log(kQuickmatchWaitingSceneArea, "Sending StillWaiting message, nextRequest set to {}",
                 ToString(_nextRequest));
    CheckRequest([](std::optional<GameIDType>) {});
}

void QuickmatchWaitingScene::CheckRequest(std::function<void(std::optional<GameIDType>)> cont) {
    Assert::Fatal(!_closed, "Check after closed");
    Message::QuickmatchRTStillWaitingAsync(
        SignIn::AuthOpt(), _requestID, Bind([this, cont = std::move(cont)](Reply<std::optional<GameIDType>> reply) {
            // The caller hears the result before the tests below, so it gets its answer even if
            // the screen has closed meanwhile. An error reaches it as no game.
            cont(reply.Error ? std::nullopt : reply.Value);
            // A cancel or another check may have ended the wait while this one was on its way.
            // Both are tested because a game that comes from a cancel sets the ID without setting
            // _closed.
            if (_closed || _closedForGameID) {
                return;
            }
            if (reply.Error) {
                Logging::Log(kQuickmatchWaitingSceneArea, "StillWaiting message got err {}",
                             ToString(reply.Error->ErrorType));
                // An invalid request cannot be waited on any longer, so the screen closes without
                // reporting an error. Other errors are thrown and leave the wait running, with the
                // next check at the time already set.
                if (reply.Is(ErrorTypes::InvalidRequestID)) {
                    Finish();
                    return;
                }
                reply.ThrowIfError();
            }
            if (reply.Value) {
                Logging::Log(kQuickmatchWaitingSceneArea, "Got game gid={}", *reply.Value);
                // Set before the swap so that later replies are dropped, Update stops asking, and
                // a push notification for the same game is recognised.
                _closed = true;
                _closedForGameID = reply.Value;
                AudioVM::Play(AudioVM::Sound::TurnAdvance);
                SwapToGame(*reply.Value);
                return;
            }
            const DateTime now = TimeZk::Now();
            const double waited = (now - _startedWaiting).TotalSeconds();
            const float delay = QuickmatchTexts::SecondsUntilNextCheck(waited);
            _nextRequest = now + TimeSpan::FromSeconds(delay);
            // percent is the share of three minutes waited, held at 1 beyond that: 90 seconds give
            // 0.5. It is only logged; the delay is worked out separately.
            Logging::Log(kQuickmatchWaitingSceneArea,
                         "No game.  waitingFor={} percent={} nextRequestInSeconds={} _nextRequest={}", waited,
                         std::clamp(waited / 60 / 3, 0.0, 1.0), delay, ToString(_nextRequest));
        }));
}

void QuickmatchWaitingScene::SwapToGame(GameIDType gameID) {
    if (_callbacks.GotGameOpt) {
        _callbacks.GotGameOpt(gameID);
    }
    StackOf(Stack()).Swap(GetScene(),
                          GameRoot::Create(Stack(), gameID, "QuickmatchWaitingScene", false, _callbacks.IsKelvArena));
}

// Cancelling can lose the race against a match: the reply then carries a game, and the player is
// taken to it instead of back.
void QuickmatchWaitingScene::CancelClicked() {
    Message::QuickmatchRTCancelAsync(
        SignIn::AuthOpt(), _requestID,
        WaitDialogVM::During(Stack(), "Cancelling...", "QuickmatchRTCancel",
                             Bind([this](Reply<std::optional<GameIDType>> reply) {
                                 if (_closed) {
                                     return;
                                 }
                                 if (reply.Error) {
                                     Logging::Log(kQuickmatchWaitingSceneArea, "Cancel message got err {}",
                                                  ToString(reply.Error->ErrorType));
                                     // Closing comes before the throw, which would skip it.
                                     // InvalidRequestID is not reported because no request is left
                                     // to cancel.
                                     Finish();
                                     if (!reply.Is(ErrorTypes::InvalidRequestID)) {
                                         reply.ThrowIfError();
                                     }
                                     return;
                                 }
                                 if (reply.Value) {
                                     Logging::Log(kQuickmatchWaitingSceneArea, "Cancel resulted in a game ID");
                                     if (_closedForGameID) {
                                         Logging::Log(kQuickmatchWaitingSceneArea, "Already swapped, ignoring");
                                         return;
                                     }
                                     Logging::Log(kQuickmatchWaitingSceneArea, "Swapping to {}", *reply.Value);
                                     _closedForGameID = reply.Value;
                                     SwapToGame(*reply.Value);
                                     return;
                                 }
                                 Logging::Log(kQuickmatchWaitingSceneArea, "Cancel resulted in no game id");
                                 if (_callbacks.CancelledOpt) {
                                     _callbacks.CancelledOpt();
                                 }
                                 Finish();
                             })));
}

// _closed is set first so that replies still on their way find the wait over.
void QuickmatchWaitingScene::Finish() {
    _closed = true;
    Screen::Close();
}

// Decides whether a push notification belongs to this wait. If the wait is over, the ID it ended
// with tells; otherwise the server is asked, since a match may not be known here yet.
void QuickmatchWaitingScene::CheckPushNotification(GameIDType gameID, std::function<void()> ifNotThisRequest) {
    if (_closed) {
        if (_closedForGameID == gameID) {
            Logging::Log(kQuickmatchWaitingSceneArea,
                         "We're already closed, but it was for this game so ignoring the notification");
        } else {
            Logging::Log(kQuickmatchWaitingSceneArea,
                         "We're already closed, invoking normal push notification routine");
            ifNotThisRequest();
        }
        return;
    }
    CheckRequest([gameID, ifNotThisRequest = std::move(ifNotThisRequest)](std::optional<GameIDType> ours) {
        // No game and a failed check both compare unequal to the ID, so the notification then
        // takes its normal way. With game 7 announced and 9 ours, 7 goes to the normal routine
        // while CheckRequest goes on to handle 9.
        if (ours == gameID) {
            Logging::Log(kQuickmatchWaitingSceneArea,
                         "Game ID from request matches the one from the push notification.  Eating the notification "
                         "as our request will handle it.");
            return;
        }
        Logging::Log(kQuickmatchWaitingSceneArea,
                     "Push notification is for {} but our request is {}.  Invoking normal request handle", gameID,
                     ours ? fmt::to_string(ours->GetValue()) : std::string("none"));
        ifNotThisRequest();
    });
}

}  // namespace quorvel
