#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

/// A server of its own on a free port, with an empty data folder, and a client that posts to it.
/// A real PNG of a colour with some transparency, as a player's drawing program would save it.
Bytes PngOf(int width, int height);

class ServerTest : public testing::Test {
protected:
    ServerTest();
    ~ServerTest() override;

    /// Stops the server and starts another on the same folder with `Settings`.
    void Restart();
    /// The same, doing `meanwhile` while no server runs, such as putting another database in place.
    void RestartAfter(const std::function<void()>& meanwhile);
    /// The same, on the same port, so that clients can find it again.
    void RestartOnSamePort();
    int Port() const { return _server->Port(); }
    server::ServerCore& Core() { return _server->Core(); }

    /// A new full account; its login record carries the token it was given.
    struct Account {
        std::string Email;
        std::string Password;
        std::string Token;
        PlayerIDType ID;

        Auth Login() const { return EncodedAuth(Email, Token); }
        std::string Cookie() const { return Email + "|" + Token; }
    };
    Account MakeAccount(const std::string& email, const std::string& name = "Player",
                        const std::string& password = "correct horse");
    Account MakeSilent();
    /// Signs in as the game does on a desktop, with a password or a token: what the server answers, or nothing.
    std::optional<SignInReturn> SignIn(const Auth& auth);
    /// Another device of the same player, signed in with the password.
    Auth OtherDevice(const Account& account);
    /// Whether the server still takes the login, asked by a request that any signed-in player may make.
    bool Works(const Auth& auth);
    /// The subjects of the player's in-app notifications, newest first.
    std::vector<std::string> NoticeSubjects(const Account& player);
    /// The achievements that the player's unseen notices tell of, oldest first, each with the points it gave: what
    /// their device shows as it next signs in.
    std::vector<std::pair<AchievementEnum, int>> AchievementsTold(const Account& player);
    /// The payload of the next "GenericDown" pushed to the socket, skipping other pushes; nothing once none came.
    static std::optional<nlohmann::json> NextGenericDown(SocketClient& socket,
                                                         std::chrono::milliseconds wait = std::chrono::seconds(10));
    /// The next notice pushed to the socket ("Subject" and "Data"), skipping other pushes; nothing once none came.
    static std::optional<nlohmann::json> NextNotice(SocketClient& socket,
                                                    std::chrono::milliseconds wait = std::chrono::seconds(10));

    TempDir Data;
    server::ServerOptions Settings;
    std::unique_ptr<PostClient> Client;

private:
    std::unique_ptr<server::GameServer> _server;
};

}  // namespace quorvel::test
