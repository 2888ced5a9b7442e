#include "tests/support/game_server/wire_player.hpp"

#include <optional>

#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"

namespace quorvel::test {

WirePlayer SignUpOnTheWire(int port, const std::string& name, const std::string& email, const std::string& password) {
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

WirePlayer SignInOnTheWire(int port, const std::string& email, const std::string& password) {
    WirePlayer wire;
    wire.Posts = std::make_unique<PostClient>(port);
    const SignInReturn signedIn = *wire.Posts
                                       ->Ask(Message::SignInAsync, Auth(ClearText{email, password}), false, false,
                                             false, Platform::Tests, std::optional<PlayerIDType>())
                                       .Value;
    wire.ID = signedIn.PlayerInstance->ID;
    wire.Login = EncodedAuth(email, signedIn.Token);
    return wire;
}

}  // namespace quorvel::test
