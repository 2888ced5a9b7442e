#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorvel::test {

/// Something that this process started outside itself and takes down: when this goes, or, if the process ends first
/// (an interrupt, a termination, an exception that nothing caught, an exit from anywhere), as it ends, so that no run,
/// failed or cut short, leaves a server or its helpers running after it.
class TakenDown {
public:
    explicit TakenDown(std::function<void()> down);
    /// Takes it down, unless that was done already.
    ~TakenDown();
    TakenDown(const TakenDown&) = delete;
    TakenDown& operator=(const TakenDown&) = delete;

    /// No longer taken down by the end of the process: true when the caller is to do it, false when that end has
    /// taken it down already, or is doing so.
    bool Release();

private:
    int _id;
};

/// quorvel-server as a program of its own, on a free port, for tests that kill it. It runs in a process group of its
/// own, which its stop and its kill end whole, so that a script named as the program (one that starts it on cores
/// of its own) leaves nothing behind; and it is taken down however this process ends.
class ServerProcess {
public:
    /// `program` is another build of quorvel-server, such as one to measure beside this one; nothing, this build's.
    explicit ServerProcess(const std::filesystem::path& data, const std::vector<std::string>& options = {},
                           const std::filesystem::path& program = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return _port; }
    /// The program's process, for reading what it uses of the machine.
    pid_t Pid() const { return _pid; }
    /// SIGKILL, and waits for the end. False when the program had already ended by itself, as in a crash.
    bool Kill();
    /// SIGTERM; true when it ended by itself with status 0.
    bool Stop();

private:
    pid_t _pid = 0;
    int _port = 0;
    std::unique_ptr<TakenDown> _takenDown;
};

/// quorvel-server run to its end on the folder, as the operator runs one of its commands: its exit status, and what
/// it wrote to its output and its error output together.
struct ServerCommandResult {
    int Status = -1;
    std::string Output;
};
ServerCommandResult RunServerCommand(const std::filesystem::path& data, const std::vector<std::string>& options);

/// What a shell command printed, its error output included; an exception when it failed.
std::string RunCommand(const std::string& command);

}  // namespace quorvel::test
