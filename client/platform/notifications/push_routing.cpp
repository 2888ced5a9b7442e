/*
 * Decides where a push message leads. OnMessageReceived logs it, drops it if its ID is remembered
 * in local storage, and then follows the first of the game, tournament, action and link that it
 * finds in the data. An open screen is refreshed rather than opened again, and the screens are
 * reached through the installed hooks. What else happens depends on whether the player tapped the
 * notification: an untapped message may show a banner or ask a question, but does not change the
 * screen by itself.
 */
#include "client/platform/notifications/push_routing.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::PushNotifications {
namespace {

constexpr std::string_view kPushRoutingArea = "PushNotifications";
constexpr const char* kSeenKey = "PushNotificationsMessageIDs";
// Counted from the last arrival of a message, not from its first.
constexpr TimeSpan kRememberFor = TimeSpan::FromDays(5);

std::optional<std::string> Find(const PushMessage& message, const std::string& key) {
    return message.Data.contains(key) ? std::optional(message.Data.at(key)) : std::nullopt;
}

// A missing key is parsed as empty text, so callers need only one test for both a missing and an
// unreadable number.
std::optional<int> FindNumber(const PushMessage& message, const std::string& key) {
    return SharedUtility::TryParseInt(Find(message, key).value_or(""));
}

std::optional<DateTime> ParseTicks(std::string_view text, DateTimeKind kind) {
    const auto ticks = SharedUtility::TryParseLong(text);
    // The range is tested before the date is built, so "-1" or a number beyond MaxTicks gives
    // nothing instead of reaching the constructor. The text does not say which clock it was
    // written by, so the caller must: local for the remembered messages, UTC for a tournament's
    // start.
    return ticks && *ticks >= 0 && *ticks <= DateTime::MaxTicks ? std::optional(DateTime(*ticks, kind)) : std::nullopt;
}

void LogMessage(const PushMessage& message) {
    std::vector<std::string> data;
    for (const auto& [key, value] : message.Data) {
        data.push_back(key + "=" + value);
    }
    const auto& shown = message.NotificationOpt;
    Logging::Log(kPushRoutingArea, "Received a new message.  From={} MessageId={} {} NotificationOpened={} Data={}",
                 message.From, message.MessageId,
                 shown ? fmt::format("Title={} Body={}", shown->Title, shown->Body) : "Notification=Null",
                 LoggingVM::Bool(message.NotificationOpened), SharedUtility::JoinStrings(data, ", "));
}

/// When each message was last seen, by its ID.
JsonValue ReadSeen() {
    // If the stored text cannot be read, the memory starts blank. An old message might then be
    // taken twice, but the new one still gets through.
    try {
        const std::optional<std::string> stored = LocalStorageVM::SharedBucket()->Get<std::string>(kSeenKey);
        if (!stored) {
            Logging::Log(kPushRoutingArea, "No storage, creating");
        }
        return JsonValueUtility::ParseObjectOrEmpty(stored);
    } catch (const std::exception& error) {
        Logging::Log(kPushRoutingArea, "WARNING: Failed to deserialize json, using blank. {}",
                     SharedUtility::FormatException(error));
        return JsonValue::object();
    }
}

// Gives the reason for the log, or nothing if the entry is to be kept.
std::optional<std::string_view> ReasonToForget(const JsonValue& lastSeen) {
    if (!lastSeen.is_string()) {
        return "Value is not a string";
    }
    const auto date = ParseTicks(lastSeen.get<std::string>(), DateTimeKind::Local);
    if (!date) {
        return "Value did not parse to a long";
    }
    // An entry of exactly 5 days is kept; one of 5 days and a second is dropped. Now is local
    // time, as are the stored ticks.
    return TimeZk::Now() - *date > kRememberFor ? std::optional("More than 5 days old") : std::nullopt;
}

// This is more than a question: it also records the message, so a second call with the same ID
// answers true. Call it once for each arrival.
bool MessageIDAlreadyProcessed(const std::string& messageID) {
    // Without storage nothing can be remembered, so the message counts as new and is handled.
    if (!LocalStorageVM::IsInited()) {
        return false;
    }
    const JsonValue stored = ReadSeen();
    // The entries worth keeping are gathered in a new object, since the stored one is being
    // iterated. What has expired is therefore gone before the lookup below, and its message counts
    // as new.
    JsonValue seen = JsonValue::object();
    for (const auto& [id, lastSeen] : stored.items()) {
        if (const auto reason = ReasonToForget(lastSeen)) {
            Logging::Log(kPushRoutingArea, "Removing message {}/{} from storage. {}", id,
                         JsonValueUtility::ValueText(lastSeen), *reason);
        } else {
            seen[id] = lastSeen;
        }
    }
    // Must be read before the next line, which adds the ID.
    const bool processed = seen.contains(messageID);
    // A repeated message renews its time: one that comes on day 0 and again on day 4 is remembered
    // through day 9. The ticks are stored as text because ReasonToForget drops whatever is not a
    // string.
    seen[messageID] = std::to_string(TimeZk::Now().Ticks());
    LocalStorageVM::SharedBucket()->SetValue(kSeenKey, JsonValueUtility::Print(seen), true);
    return processed;
}

void LaunchGame(const PushMessage& message, GameIDType gameID) {
    Logging::Log(kPushRoutingArea, "LaunchGameFromNotification for non-active game {}", gameID);
    // The callback holds its own copy of the message, because signing in may finish after the
    // caller's is gone.
    SignInUtility::TryAutoSignIn({}, [message, gameID](bool signedIn) {
        if (!signedIn) {
            Logging::Log(kPushRoutingArea, "Auto sign in failed, so eating push request for game {}", gameID);
        } else if (message.NotificationOpened) {
            // A tap already says that the player wants the game, so it opens without a question.
            // An untapped message asks first, with the text of its alert, and without an alert
            // nothing more happens.
            Open::MultiPlayerGame({}, gameID, "PushNotification NotificationOpened", false);
        } else if (const auto alert = Find(message, "GameAlert")) {
            AlertVM::DoPrompt({}, RichTextUtility::Literal(*alert), {"Yes", "No"}, [gameID](int button) {
                // Buttons are numbered in the order given, so 0 is "Yes".
                if (button == 0) {
                    Open::MultiPlayerGame({}, gameID, "PushNotification after prompt", false);
                }
            });
        }
    });
}

/// The game may be the one that a quick-match is waiting for, so each of those is asked in turn.
void RouteToGame(const PushMessage& message, GameIDType gameID, std::vector<Hooks::QuickmatchCheck> waiting) {
    // Asked anew on each pass, since the game's screen may have opened while a waiting scene was
    // deciding.
    if (const auto& refresh = Installed().RefreshOpenGame; refresh && refresh(gameID)) {
        Logging::Log(kPushRoutingArea, "LaunchGameFromNotification found for active game {}, doing a refresh instead",
                     gameID);
    } else if (!waiting.empty()) {
        Logging::Log(kPushRoutingArea, "QuickmatchWaiting scene is up when we got a push notification.  Checking it.");
        // The rest of the list travels inside the callback. With scenes A and B, A is asked first;
        // if it declines, this function runs again with only B, and if B declines too, with an
        // empty list, which leads to LaunchGame. A scene that takes the game simply does not call
        // back, and the chain ends there. The message is copied into the callback, so the answer
        // may come later.
        waiting.front()(gameID, std::bind_front(RouteToGame, message, gameID,
                                                std::vector(std::next(waiting.begin()), waiting.end())));
    } else {
        LaunchGame(message, gameID);
    }
}

void RouteToTournament(const PushMessage& message, int tournamentID) {
    // The banner does not depend on a tap or on an open screen, only on a start time that can be
    // read.
    if (const auto start = ParseTicks(Find(message, "TournamentStartDate").value_or(""), DateTimeKind::Utc)) {
        Installed().ShowTournamentBanner.Raise(tournamentID, Find(message, "TournamentName").value_or(""),
                                               start->ToLocalTime());
    }
    if (const auto& refresh = Installed().RefreshOpenTournament; refresh && refresh(tournamentID)) {
        Logging::Log(kPushRoutingArea, "Push notification found active tournament. Invoking refresh.");
        return;
    }
    Logging::Log(kPushRoutingArea, "MessageReceived for tournament={} notificationOpened={}", tournamentID,
                 LoggingVM::Bool(message.NotificationOpened));
    // Untapped, the message has done its work with the banner.
    if (message.NotificationOpened) {
        Open::Tournament({}, tournamentID);
    }
}

void FollowLink(const std::string& url) {
    // With no parser installed, the address is treated like one from outside the game and goes to
    // the browser.
    const std::vector<Action> actions = Installed().ParseUrl ? Installed().ParseUrl(url) : std::vector<Action>();
    Logging::Log(kPushRoutingArea, "Got url {} that mapped to {} actions", url, actions.size());
    if (actions.empty()) {
        engine::Browser::Open(url);
    }
    for (const Action& action : actions) {
        action();
    }
}

}  // namespace

void OnMessageReceived(const PushMessage& message) {
    LogMessage(message);
    // Stands before any routing, so a message delivered twice does not open a screen or ask its
    // question twice.
    if (MessageIDAlreadyProcessed(message.MessageId)) {
        Logging::Log(kPushRoutingArea, "Ignoring since we've processed this message already");
        return;
    }
    ErrorHandlerVM::SetMarker1("PushNotifications.MessageReceived");
    // The order decides when several keys are present: a message with both a game and a link goes
    // to the game. A game number that cannot be read counts as absent, and the next key is tried.
    if (const auto gameID = FindNumber(message, "GameID")) {
        const auto& waiting = Installed().QuickmatchWaitingScenes;
        // The waiting scenes are listed once, on arrival; one that opens later is not asked.
        RouteToGame(message, GameIDType(*gameID), waiting ? waiting() : std::vector<Hooks::QuickmatchCheck>());
    } else if (const auto tournamentID = FindNumber(message, "TournamentID")) {
        // In a tapped message an action comes before a link, so the link beside it is not
        // followed. Untapped, neither has any effect.
        RouteToTournament(message, *tournamentID);
    } else if (const auto action = Find(message, "Action"); action && message.NotificationOpened) {
        Logging::Log(kPushRoutingArea, "Ignoring misunderstood action {}", *action);
    } else if (const auto url = Find(message, "Url"); url && message.NotificationOpened) {
        FollowLink(*url);
    }
}

}  // namespace quorvel::PushNotifications
