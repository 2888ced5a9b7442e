#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tests/support/viewmodels/memory_storage.hpp"

namespace quorvel::test {

/// Everything that view-models expect of the client, without a screen: it fills each facade, records what was asked
/// of it, and moves time only when told to. Derive a fixture from it, or hold one.
class FakeClient {
public:
    struct Download {
        std::string Url;
        std::function<void(Bytes)> Succeed;
        HttpVM::Failure Fail;
    };

    FakeClient();
    ~FakeClient();

    ManualClock Clock;
    SceneStackVM Stack;
    FakeServer Server;
    MemoryStorage Storage;
    std::map<std::string, Bytes> Resources;  ///< The built-in files, by path.

    std::vector<std::string> Popups;
    std::deque<AlertVM::Prompt> Prompts;
    std::vector<std::string> Waits;  ///< The messages of the waits that are still open.
    std::deque<Download> Downloads;
    std::vector<AudioVM::Sound> Sounds;
    std::vector<std::string> Tracked;
    std::string Log;

    /// Lets time pass and fires the timers that fall due, in order. Without an argument: those due now.
    void Advance(int milliseconds = 0);
    /// Presses a button of the oldest open prompt.
    void Choose(const std::string& button);
    Player& SignInAs(int playerID, const std::string& name = "Ada");
    /// Quits and starts again. Only what was stored survives.
    void Restart();

private:
    void InstallFacades();
    void InstallDialogs();
    void InstallFiles();

    std::multimap<TimeSpan, Action> _timers;
};

}  // namespace quorvel::test
