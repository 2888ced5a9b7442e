#pragma once

#include "tests/client/platform/platform_fixture.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel::test {

/// The platform services with a server that answers only when the test says so.
struct OnlineFixture : PlatformFixture {
    std::optional<FakeServer> Server;

    OnlineFixture() {
        Settings.Server = "https://play.example/";
        Restart();
    }

    void Restart() {
        Server.reset();
        PlatformFixture::Restart();
        Server.emplace();
    }
};

}  // namespace quorvel::test
