#include "tests/server/server_fixture.hpp"

#include "shared/protocol/requests/sign_in_requests.hpp"

namespace quorvel::test {

ServerTest::ServerTest() {
    Settings.DataDir = Data.Path();
    Settings.Hashing = server::HashCost::Least;
    Settings.Workers = 4;
    Settings.FileRoots = {Data.Path() / "files"};
    Restart();
}

ServerTest::~ServerTest() = default;

void ServerTest::Restart() {
    Client.reset();
    _server.reset();
    _server = std::make_unique<server::GameServer>(Settings);
    _server->Start();
    Client = std::make_unique<PostClient>(_server->Port());
}

void ServerTest::RestartOnSamePort() {
    Settings.Port = Port();
    Restart();
}

ServerTest::Account ServerTest::MakeAccount(const std::string& email, const std::string& name,
                                            const std::string& password) {
    auto reply = Client->Ask(Message::SignUpAsync, email, std::optional<std::string>(), name, GameColor{3}, password,
                             std::optional<std::string>(), Platform::VantorStandalone, std::optional<std::string>(),
                             std::optional<std::string>(), std::optional<Bytes>());
    const SignUpReturn& made = reply.Require();
    return {email, password, made.AuthToken, made.PlayerInstance.value().ID};
}

ServerTest::Account ServerTest::MakeSilent() {
    auto reply = Client->Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(),
                             std::optional<GameColor>(), Platform::VantorStandalone, std::optional<std::string>(),
                             std::optional<std::string>(), std::optional<Bytes>());
    const SignUpReturn& made = reply.Require();
    const PlayerIDType id = made.PlayerInstance.value().ID;
    return {fmt::format("Silent_{}", id), "", made.AuthToken, id};
}

}  // namespace quorvel::test
