#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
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
inline WirePlayer SignUpOnTheWire(int port, const std::string& name, const std::string& email,
                                  const std::string& password) {
    WirePlayer wire;
    wire.Posts = std::make_unique<PostClient>(port);
    const SignUpReturn made =
        *wire.Posts
             ->Ask(Message::SignUpAsync, email, std::optional<std::string>(), name, GameColor{5}, password,
                   std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                   std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    wire.ID = made.PlayerInstance->ID;
    wire.Login = EncodedAuth(email, made.AuthToken);
    return wire;
}

}  // namespace quorvel::test
