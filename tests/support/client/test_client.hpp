#pragma once

#include "tests/support/client/client_driver.hpp"
#include "tests/support/viewmodels/fake_device.hpp"

namespace quorvel::test {

/// The client on a fake device: a real tab with real timers, alerts, wait dialog and click gate, which starts on a
/// blank screen called "Home". Derive a fixture from it; in the gallery, `ui.Keep<TestClient>(ui)`. The device comes
/// second because its clock must be the one in effect.
class TestClient : public ClientDriver, public FakeDevice {
public:
    explicit TestClient(const engine::ScreenInfo& screen = kDesktopScreen);
    explicit TestClient(Driver& driver);
    ~TestClient();

private:
    void Start();
};

}  // namespace quorvel::test
