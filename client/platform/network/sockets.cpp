#include "client/platform/network/sockets.hpp"

#include <utility>

#include <fmt/format.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/socket_io_manager.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace Sockets {
namespace {

using SharedUtility::JoinToStrings;
using Channels = std::vector<std::string>;

constexpr std::string_view kArea = "Sockets";
constexpr int kIdleCheckMS = 5000;
constexpr TimeSpan kAwayAfter = TimeSpan::FromMinutes(10);
constexpr TimeSpan kBackWithin = TimeSpan::FromMinutes(1);

struct State {
    bool Inited = false;
    Dictionary<std::string, int> SubIDs;
    /// What the server is believed to be sending on this connection.
    HashSet<std::string> SubIDsConnected;
    /// Wanted channels that the server has sent on at some time since they were first wanted: getting one of them
    /// back means that what it pushed meanwhile was lost.
    HashSet<std::string> EverConnected;
    Event<const std::string&> Regained;
    /// Whether the socket has been connected before, so that a connection now is one regained.
    bool ConnectedBefore = false;
    Event<> Reconnected;
    /// Wanted channels whose pushes are needed while the player is away.
    HashSet<std::string> NeededWhileAway;
    /// Ends with each connection: a request that was lost with one must not bring down the next when it times out.
    Lifetime Connection;
};

State& Subs() {
    return RunState<State>();
}

SocketIOManager& Socket() {
    return SocketIOManager::Get();
}

MessagePump& Pump() {
    return ClientMessageHandler::Current().Pump();
}

Channels WantedButNotConnected() {
    Channels missing;
    for (const auto& [id, count] : Subs().SubIDs) {
        if (!Subs().SubIDsConnected.contains(id)) {
            missing.push_back(id);
        }
    }
    return missing;
}

void HandleRefusals(const Dictionary<std::string, ErrorTypes>& refusals) {
    for (const auto& [id, type] : refusals) {
        Logging::Log(kArea, "Subscribing to {} failed with {}", id, ToString(type));
        if (type != ErrorTypes::PermissionDenied) {
            Socket().Disconnect(false);
            return;
        }
        // Still wanted: a right the player lacks now (a seat in the game) may come, and then the channel is asked
        // for again, at once through `Retry`, or with the next connection or heartbeat.
        Subs().SubIDsConnected.erase(id);
    }
}

void DoSub(const Channels& ids) {
    const std::string names = JoinToStrings(ids, ", ");
    Logging::Log(kArea, "Subscribing to {}  {}", names, DebugString());
    Message::SubscribeAsync(ids, Subs().Connection.Bind([ids, names](const auto& reply) {
        if (reply.Error) {
            Logging::Log(kArea, "Subscribe to {} got error {}", names, ToString(reply.Error->ErrorType));
            Socket().Disconnect(false);
            return;
        }
        Logging::Log(kArea, "Subscribed to {}  {}", names, DebugString());
        Subs().SubIDsConnected.insert(ids.begin(), ids.end());
        if (reply.Value) {
            HandleRefusals(*reply.Value);
        }
        Channels regained;
        for (const std::string& id : ids) {
            if (Subs().SubIDsConnected.contains(id) && WantsToBeSubscribedTo(id) &&
                !Subs().EverConnected.insert(id).second) {
                regained.push_back(id);
            }
        }
        for (const std::string& id : regained) {
            Logging::Log(kArea, "Got {} back, whose news may have been missed", id);
            ChannelRegained().Raise(id);
        }
    }));
}

void DoUnsub(const Channels& ids) {
    const std::string names = JoinToStrings(ids, ",");
    Logging::Log(kArea, "Unsubscribing from {}  {}", names, DebugString());
    Message::UnsubscribeAsync(ids, Subs().Connection.Bind([ids, names](const Reply<>& reply) {
        if (reply.Error) {
            Logging::Log(kArea, "Unsubscribe from {} got error {}", names, ToString(reply.Error->ErrorType));
            Socket().Disconnect(false);
            return;
        }
        Logging::Log(kArea, "Unsubscribed from {}  {}", names, DebugString());
        for (const std::string& id : ids) {
            Subs().SubIDsConnected.erase(id);
        }
    }));
}

void OnConnect() {
    if (std::exchange(Subs().ConnectedBefore, true)) {
        Logging::Log(kArea, "Connected again, whatever was pushed meanwhile may have been missed");
        Subs().Reconnected.Raise();
    }
    if (const Channels missing = WantedButNotConnected(); !missing.empty()) {
        Logging::Log(kArea, "OnConnect found subs={}", JoinToStrings(missing, ", "));
        DoSub(missing);
    }
}

void OnDisconnect() {
    Logging::Log(kArea, "OnDisconnect, clearing SubIDsConnected (was {})", JoinToStrings(Subs().SubIDsConnected, ","));
    Subs().SubIDsConnected.clear();
    Subs().Connection.Reset();
}

void UpdateSubs(const Channels& subs) {
    Logging::Log(kArea, "Server says our subs are {}, we think they are {}.  Replacing our list with theirs.",
                 JoinToStrings(subs, ","), JoinToStrings(Subs().SubIDsConnected, ","));
    Subs().SubIDsConnected = HashSet<std::string>(subs.begin(), subs.end());
    Channels extra = subs;
    std::erase_if(extra, WantsToBeSubscribedTo);
    if (const Channels missing = WantedButNotConnected(); !missing.empty()) {
        Logging::Log(kArea, "Need to sub to {}", JoinToStrings(missing, ","));
        DoSub(missing);
    }
    if (!extra.empty()) {
        Logging::Log(kArea, "Can unsub from {}", JoinToStrings(extra, ","));
        DoUnsub(extra);
    }
}

void OnMessageReceived(const std::string& data) {
    ErrorHandlerVM::SetMarker1("Sockets.OnMessageReceived");
    if (data.size() % 2 != 0) {
        Logging::LogWarning(kArea,
                            fmt::format("Saw a message length of {}, must be corrupt.  Ignoring it.", data.size()));
        return;
    }
    if (const auto answer = Pump().OnReceiveMessage(SharedUtility::HexStringToByteArray(data))) {
        SendMessage(SharedUtility::ByteArrayToHexString(*answer));
    }
    if (!WantsToBeConnected()) {
        Logging::Log(kArea, "After receiving a message, we no longer want to be connected. Disconnecting.  {}",
                     DebugString());
        Socket().Disconnect(false);
    }
}

std::string LoginName(const AuthBase& auth) {
    if (const auto* facebook = std::get_if<FacebookRepeatAuth>(&auth)) {
        return "FB|" + facebook->ID;
    }
    if (const auto* apple = std::get_if<AppleRepeatAuth>(&auth)) {
        return "APPLE|" + apple->ID;
    }
    // A silent account has no address of its own, and goes by the one in its login record.
    const auto* encoded = std::get_if<EncodedAuth>(&auth);
    return encoded && SignIn::IsSignedInSilent() ? EncodedAuth::Decode(encoded->EncodedEmail) : SignIn::Email();
}

std::optional<engine::WebField> SocketAuthCookie() {
    std::optional<engine::WebField> cookie = AuthCookie();
    if (cookie) {
        Logging::Log(kArea, "Setting  AuthToken cookie. PlayerID={}", SignIn::CurrentPlayer().ID);
    }
    return cookie;
}

void CheckIdle() {
    const TimeSpan idle = App().IdleFor();
    const bool inUse = IsConnected() || IsConnecting();
    const bool needed = NeedsPushesWhileAway();
    switch (StepForIdle(inUse, idle, needed)) {
        case AwayStep::Disconnect:
            Logging::Log(kArea, "Disconnecting since user has been idle for {}", ToString(idle));
            Socket().Disconnect(false);
            break;
        case AwayStep::Connect:
            if (idle < kBackWithin) {
                Logging::Log(kArea, "Re-connecting since we've only been idle for {} and aren't connected",
                             ToString(idle));
            } else {
                Logging::Log(kArea, "Re-connecting after being idle for {} since pushes are needed for {}",
                             ToString(idle), JoinToStrings(Subs().NeededWhileAway, ","));
            }
            Socket().Connect();
            break;
        case AwayStep::Nothing: break;
    }
}

void ScheduleIdleChecker() {
    TimerVM::Delay("Sockets.IdleChecker-DontPauseTests", kIdleCheckMS, [] {
        ScheduleIdleChecker();
        try {
            if (SocketIOManager::SupportsSockets() && WantsToBeConnected()) {
                CheckIdle();
            }
        } catch (const std::exception& error) {
            Logging::Log(kArea, "Error in IdleChecker: {}", error.what());
        }
    });
}

void CheckInit() {
    if (!std::exchange(Subs().Inited, true)) {
        Logging::Log(kArea, "Init");
        Socket().SetListeners({OnMessageReceived, OnConnect, OnDisconnect, UpdateSubs, SocketAuthCookie, DebugString});
        ScheduleIdleChecker();
    }
}

}  // namespace

std::optional<engine::WebField> AuthCookieFor(const std::string& url) {
    const std::string& server = ConfigurationVM::Settings().HttpRoot;
    return !server.empty() && url.starts_with(server) ? AuthCookie() : std::nullopt;
}

std::optional<engine::WebField> AuthCookie() {
    const Auth auth = SignIn::AuthOpt();
    if (!auth) {
        return std::nullopt;
    }
    const std::optional<std::string> secret = SignIn::AuthToken();
    Assert::Fatal(secret, "Unexpected auth {}", auth->index());
    return engine::WebField{"AuthToken", LoginName(*auth) + "|" + *secret};
}

void Subscribe(const std::string& subID) {
    CheckInit();
    ++Subs().SubIDs[subID];
    Logging::Log(kArea, "Subscribe called on subID={}.  State={}", subID, EnumName(Socket().State()));
    Socket().Connect();
    if (IsConnected()) {
        DoSub({subID});
    } else {
        Logging::Log(kArea, "Skipping sub to {} since we're not connected, will sub when we connect", subID);
    }
}

void Retry(const std::string& subID) {
    if (WantsToBeSubscribedTo(subID) && !Subs().SubIDsConnected.contains(subID) && IsConnected()) {
        Logging::Log(kArea, "Asking again for {}", subID);
        DoSub({subID});
    }
}

void Unsubscribe(const std::string& subID) {
    if (!WantsToBeSubscribedTo(subID) || --Subs().SubIDs[subID] > 0) {
        return;
    }
    Subs().SubIDs.erase(subID);
    Subs().NeededWhileAway.erase(subID);
    Subs().EverConnected.erase(subID);
    if (!WantsToBeConnected()) {
        Logging::Log(kArea, "Unsubed from only sub {}, disconnecting  {}", subID, DebugString());
        Socket().Disconnect(false);
    } else if (IsConnected()) {
        DoUnsub({subID});
    }
}

void StayConnectedWhileAway(const std::string& subID, bool stay) {
    if (!stay) {
        Subs().NeededWhileAway.erase(subID);
    } else if (WantsToBeSubscribedTo(subID) && Subs().NeededWhileAway.insert(subID).second) {
        Logging::Log(kArea, "Pushes of {} are needed even while the user is away", subID);
    }
}

bool NeedsPushesWhileAway() {
    return !Subs().NeededWhileAway.empty();
}

AwayStep StepForIdle(bool connectedOrConnecting, TimeSpan idle, bool pushesNeeded) {
    if (connectedOrConnecting) {
        return idle > kAwayAfter && !pushesNeeded ? AwayStep::Disconnect : AwayStep::Nothing;
    }
    return idle < kBackWithin || pushesNeeded ? AwayStep::Connect : AwayStep::Nothing;
}

bool WantsToBeSubscribedTo(const std::string& subID) {
    return Subs().SubIDs.contains(subID);
}

Event<const std::string&>& ChannelRegained() {
    return Subs().Regained;
}

Event<>& Reconnected() {
    return Subs().Reconnected;
}

bool WantsToBeConnected() {
    return !Subs().SubIDs.empty() || (IsConnected() && Pump().NumRepliesWaitingOn() > 0);
}

bool IsConnected() {
    return Socket().State() == SocketIOConnectedState::Connected;
}

bool IsConnecting() {
    return Socket().State() == SocketIOConnectedState::Connecting;
}

void SendMessage(std::string_view data) {
    Assert::Fatal(IsConnected(), "Not connected");
    Socket().SendMessage(data);
}

void AuthChanged() {
    if (!Subs().Inited) {
        Logging::Log(kArea, "Ignoring AuthChanged since SubIDs is null");
        return;
    }
    const bool wasConnected = IsConnected();
    Logging::Log(kArea, "AuthChanged, calling disconnect on socket with wipeCache=true IsConnected={}",
                 LoggingVM::Bool(wasConnected));
    Socket().Disconnect(true);
    if (wasConnected) {
        Logging::Log(kArea, "AuthChanged re-connecting socket since it was connected before");
        Socket().Connect();
    }
}

std::string DebugString() {
    Channels counted;
    for (const auto& [id, count] : Subs().SubIDs) {
        counted.push_back(fmt::format("{}={}", id, count));
    }
    return fmt::format("SocketsDebugString( SubIDs={} SubIDsConnected={})", JoinToStrings(counted, ","),
                       JoinToStrings(Subs().SubIDsConnected, ","));
}

}  // namespace Sockets

SocketSubscription::SocketSubscription(std::string subID) : _subID(std::move(subID)) {
    Sockets::Subscribe(_subID);
}

SocketSubscription::~SocketSubscription() {
    Sockets::Unsubscribe(_subID);
}

}  // namespace quorvel
