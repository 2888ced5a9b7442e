#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/services/web_request.hpp"
#include "shared/foundation/core/event.hpp"
#include "shared/foundation/time/time_span.hpp"

/// The channels on which the server pushes news, such as "Game.12". The socket stays connected while any is wanted
/// and the player is not away.
namespace quorvel::Sockets {

/// Uses of a channel are counted, so each needs its `Unsubscribe`; a `SocketSubscription` sees to that.
void Subscribe(const std::string& subID);
void Unsubscribe(const std::string& subID);
bool WantsToBeSubscribedTo(const std::string& subID);
/// A channel that the server refused stays wanted, and is asked for again with each connection and heartbeat.
/// `Retry` asks at once, for when the player has just gained the right to it (taken a seat in its game).
void Retry(const std::string& subID);

bool WantsToBeConnected();

/// The socket has a channel back after losing it with its connection: whatever was pushed on it meanwhile was lost,
/// and those who show its news load them again. A first subscription is not told.
Event<const std::string& /*channel*/>& ChannelRegained();
/// The socket is connected again after its connection was lost: what the server pushed to the player alone while
/// it was cut, beside every channel, was lost too, and those who show it read it again. A first connection is not
/// told.
Event<>& Reconnected();

/// Marks a channel whose pushes are needed even while the player is not touching the device, such as a battle that
/// is under way: while one is wanted, the socket is not dropped for being away and is connected again at once.
/// The mark ends with the channel's last `Unsubscribe`.
void StayConnectedWhileAway(const std::string& subID, bool stay);
bool NeedsPushesWhileAway();

/// What the check made every few seconds does with the socket.
enum class AwayStep { Nothing, Disconnect, Connect };
AwayStep StepForIdle(bool connectedOrConnecting, TimeSpan idle, bool pushesNeeded);
bool IsConnected();
bool IsConnecting();

/// Sends a frame in hexadecimal. The socket must be connected.
void SendMessage(std::string_view data);

/// Connects anew as whoever is signed in now.
void AuthChanged();

/// The cookie that names the signed-in player to the game server, as the socket sends it; none when signed out.
std::optional<engine::WebField> AuthCookie();
/// The same for a request to that address, which the game server alone gets: none for any other host, such as a
/// separate store of files.
std::optional<engine::WebField> AuthCookieFor(const std::string& url);

std::string DebugString();

}  // namespace quorvel::Sockets

namespace quorvel {

/// Holds a channel for as long as it lives.
class SocketSubscription {
public:
    explicit SocketSubscription(std::string subID);
    SocketSubscription(const SocketSubscription&) = delete;
    SocketSubscription& operator=(const SocketSubscription&) = delete;
    ~SocketSubscription();

private:
    std::string _subID;
};

}  // namespace quorvel
