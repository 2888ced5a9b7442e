#pragma once

#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace quorvel::test {

/// quorvel-server as a program of its own, on a free port, for tests that kill it.
class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& data, const std::vector<std::string>& options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return _port; }
    /// The program's process, for reading what it uses of the machine.
    pid_t Pid() const { return _pid; }
    /// SIGKILL, and waits for the end.
    void Kill();
    /// SIGTERM; true when it ended by itself with status 0.
    bool Stop();

private:
    pid_t _pid = 0;
    int _port = 0;
};

}  // namespace quorvel::test
