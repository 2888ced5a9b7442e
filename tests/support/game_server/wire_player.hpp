#pragma once

#include <memory>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel::test {

/// A player who acts straight on the server's wire, from a connection of their own, rather than on a device: the
/// others of a journey whose clicks are not the point.
struct WirePlayer {
    std::unique_ptr<PostClient> Posts;
    PlayerIDType ID;
    Auth Login;
};

/// Signs a new account up on a connection of its own to the server on `port`.
WirePlayer SignUpOnTheWire(int port, const std::string& name, const std::string& email, const std::string& password);
/// Signs an account that exists in on a connection of its own, as its player does on another device.
WirePlayer SignInOnTheWire(int port, const std::string& email, const std::string& password);

}  // namespace quorvel::test
