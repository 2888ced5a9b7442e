/*
 * Gives the tab tests a client, a host with sample data and a way to put one tab body on screen.
 */
#pragma once

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_host.hpp"

namespace quorvel::test {

/// A session some minutes into the sample level, with a tab body on screen to be worked by clicks.
class IdleTabs : public testing::Test {
protected:
    IdleTabs() : Host(Client.Stack(), PanelLevel()) { FillSample(Host); }

    template <class Body, class... Args>
    Body& ShowBody(Args... args) {
        // The handle is filled inside the screen's build function and read right after the push,
        // so the push has to build the screen before it returns.
        engine::Handle<Body> made;
        Client.Push<PanelScreen>([this, &made, args...] {
            Body& body = engine::CreateView<Body>(nullptr, Host, args...);
            made = body;
            return engine::Node(body).GrowHeight();
        });
        return *made;
    }

    KelvSessionPlayer& SP() { return Host.SessionPlayer(); }

    template <class Asset>
    Asset& First() {
        // Returns the first owned asset of the wanted type in map order, and throws if there is
        // none.
        for (const auto& [id, asset] : SP().AssetsOwned) {
            if (auto* found = dynamic_cast<Asset*>(asset.get())) {
                return *found;
            }
        }
        throw std::runtime_error("The sample holds none");
    }

    // Must stay declared before the host, whose construction uses the client's stack.
    TestClient Client;
    PanelHost Host;
};

}  // namespace quorvel::test
