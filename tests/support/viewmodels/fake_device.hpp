#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tests/support/viewmodels/memory_storage.hpp"

namespace quorvel::test {

/// The world outside the game: the clock, the server, storage, files and sound. The fixtures with and without a
/// screen both stand on it, and add timers and dialogs of their own.
class FakeDevice {
public:
    struct Download {
        std::string Url;
        std::function<void(Bytes)> Succeed;
        HttpVM::Failure Fail;
    };

    ManualClock Clock;
    FakeServer Server;
    MemoryStorage Storage;
    std::map<std::string, Bytes> Resources;  ///< The built-in files, by path.

    std::deque<Download> Downloads;
    std::vector<AudioVM::Sound> Sounds;
    std::vector<std::string> Tracked;
    std::string Log;

    Player& SignInAs(int playerID, const std::string& name = "Ada");

protected:
    /// Fills the facades for this run. Timers must be installed first.
    void InstallDevice();

private:
    void InstallFiles();
};

}  // namespace quorvel::test
