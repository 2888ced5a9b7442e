#include "tests/server/server_fixture.hpp"

#include "shared/protocol/requests/sign_in_requests.hpp"

namespace quorvel::test {

ServerTest::ServerTest() {
    Restart();
}

ServerTest::~ServerTest() = default;

server::ServerOptions ServerTest::Options() const {
    server::ServerOptions options;
    options.DataDir = Data.Path();
    options.Hashing = server::HashCost::Least;
    options.Workers = 4;
    options.FileRoots = {Data.Path() / "files"};
    return options;
}

void ServerTest::Restart() {
    Client.reset();
    _server.reset();
    _server = std::make_unique<server::GameServer>(Options());
    _server->Start();
    Client = std::make_unique<PostClient>(_server->Port());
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
