#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/paths.hpp"

namespace quorvel::test {

class TestApp;

/// The devices of one test, each the whole game in a process of its own with a data folder of its own. The test's
/// process plays the first seat and starts the others as copies of the test program, told their seat, the server's
/// port and a folder that all of them share by the environment; they meet at steps through files in that folder.
class DeviceSeats {
public:
    /// `host` names the seat of the test's own process.
    explicit DeviceSeats(std::string host);
    ~DeviceSeats();
    DeviceSeats(const DeviceSeats&) = delete;
    DeviceSeats& operator=(const DeviceSeats&) = delete;

    const std::string& Seat() const { return _seat; }
    bool IsHost() const { return _seat == _host; }
    /// Where the host's server listens, as told to the other seats; 0 in the host.
    int Port() const { return _port; }

    /// The other seats, as copies of this program that run only `test` (its full name), against the server on
    /// `port` of the loopback. Their output goes to logs in the shared folder.
    void StartOthers(const std::vector<std::string>& seats, const std::string& test, int port);
    /// Tells the others that this seat has come to the step, with what they need to know of it.
    void Say(const std::string& step, const std::string& text = "");
    /// Waits, with the game running, until that seat has come to the step, and returns what it said. Throws when
    /// that seat failed or ended first, or did not come within `most`.
    std::string Hear(TestApp& app, const std::string& seat, const std::string& step,
                     std::chrono::seconds most = std::chrono::minutes(5));
    /// Waits for the other seats' processes to end; true when each passed.
    bool OthersPassed();
    /// What the other seats' processes wrote.
    std::string Logs() const;

private:
    bool OthersRun();

    std::string _host;
    std::string _seat;
    int _port = 0;
    std::optional<TempDir> _hostsFolder;
    std::filesystem::path _folder;
    std::vector<std::pair<std::string, pid_t>> _others;
    bool _othersFailed = false;
};

}  // namespace quorvel::test
