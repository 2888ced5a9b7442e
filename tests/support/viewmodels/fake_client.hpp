#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "tests/support/viewmodels/fake_device.hpp"

namespace quorvel::test {

/// Everything that view-models expect of the client, without a screen: it fills each facade, records what was asked
/// of it, and moves time only when told to. Derive a fixture from it, or hold one.
class FakeClient : public FakeDevice {
public:
    FakeClient();
    ~FakeClient();

    SceneStackVM Stack;

    std::vector<std::string> Popups;
    std::deque<AlertVM::Prompt> Prompts;
    std::vector<std::string> Waits;  ///< The messages of the waits that are still open.

    /// Lets time pass and fires the timers that fall due, in order. Without an argument: those due now.
    void Advance(int milliseconds = 0);
    /// Presses a button of the oldest open prompt.
    void Choose(const std::string& button);
    /// Quits and starts again. Only what was stored survives.
    void Restart();

private:
    void InstallFacades();
    void InstallDialogs();

    std::multimap<TimeSpan, Action> _timers;
};

}  // namespace quorvel::test
