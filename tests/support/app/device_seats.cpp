/*
 * Lets several processes play one test together by leaving files in a shared folder. The host
 * spawns copies of its own executable, and each copy learns its seat, folder and port from
 * environment variables that the constructor reads back. From then on the seats meet by file: Say
 * publishes one, and Hear polls for it while the interface runs. The host also keeps the process
 * ids of its children, so that a child's failure cuts short a wait in Hear and counts in
 * OthersPassed.
 */
#include "tests/support/app/device_seats.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/app/test_app.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace quorvel::test {
namespace {

constexpr const char* kSeatVariable = "QUORVEL_DEVICE_SEAT";
constexpr const char* kFolderVariable = "QUORVEL_DEVICE_MEETING";
constexpr const char* kPortVariable = "QUORVEL_DEVICE_PORT";

// A file that is missing or empty gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// The seat variable decides the role. When it is set, the folder and port variables must be set
// too, as StartOthers does. Without it this process is the host, and only the host creates the
// temporary folder.
DeviceSeats::DeviceSeats(std::string host) : _host(std::move(host)) {
    if (const char* seat = std::getenv(kSeatVariable)) {
        _seat = seat;
        _folder = std::getenv(kFolderVariable);
        _port = std::stoi(std::getenv(kPortVariable));
    } else {
        _seat = _host;
        _folder = _hostsFolder.emplace().Path();
    }
}

// _others holds just the children not yet waited for, so no signal goes to a process id that was
// already reaped. They are gone before the members, the host's folder among them, are destroyed.
DeviceSeats::~DeviceSeats() {
    for (const auto& [seat, child] : _others) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

void DeviceSeats::StartOthers(const std::vector<std::string>& seats, const std::string& test, int port) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    for (const std::string& seat : seats) {
        std::vector<std::string> words{program.string(), "--gtest_filter=" + test};
        std::vector<std::string> variables{fmt::format("{}={}", kSeatVariable, seat),
                                           fmt::format("{}={}", kFolderVariable, _folder.string()),
                                           fmt::format("{}={}", kPortVariable, port)};
        // These pointers lead into the strings of `words` and `variables`, which must stay alive
        // and unchanged until posix_spawn returns. Both arrays end in a null pointer, as exec
        // requires.
        std::vector<char*> arguments;
        for (std::string& word : words) {
            arguments.push_back(word.data());
        }
        arguments.push_back(nullptr);
        std::vector<char*> environment;
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        // The other device runs its one test whole, whatever shard of the program this process runs.
        for (char** each = environ; *each; ++each) {
            const std::string_view variable(*each);
            if (!variable.starts_with("GTEST_SHARD_INDEX=") && !variable.starts_with("GTEST_TOTAL_SHARDS=") &&
                !variable.starts_with("GTEST_SHARD_STATUS_FILE=")) {
                environment.push_back(*each);
            }
        }
        environment.push_back(nullptr);
        const std::string log = (_folder / (seat + ".log")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in the order they were added: stdout is opened on the log first, then
        // stderr is made a copy of it. The other way round, stderr would keep the inherited
        // stdout.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        const int error = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself and does not report through errno.
        if (error != 0) {
            throw std::runtime_error(fmt::format("Could not start {}'s device: error {}", seat, error));
        }
        _others.emplace_back(seat, child);
    }
}

// The text goes to a ".part" file that is renamed once complete, so Hear never reads half of it.
// Seat "Ann" at step "joined" writes "Ann-joined.part", which becomes "Ann-joined". The inner
// block closes the stream, and so flushes it, before the rename.
void DeviceSeats::Say(const std::string& step, const std::string& text) {
    const std::filesystem::path path = _folder / fmt::format("{}-{}", _seat, step);
    {
        std::ofstream file(path.string() + ".part");
        file << text;
    }
    std::filesystem::rename(path.string() + ".part", path);
}

std::string DeviceSeats::Hear(TestApp& app, const std::string& seat, const std::string& step,
                              std::chrono::seconds most) {
    const std::filesystem::path path = _folder / fmt::format("{}-{}", seat, step);
    const std::filesystem::path failed = _folder / fmt::format("{}-failed", seat);
    const auto deadline = std::chrono::steady_clock::now() + most;
    app.Ui.WaitUntil(
        [&] {
            // The step is looked for before any failure, so a seat that spoke and then ended is
            // still heard.
            if (std::filesystem::exists(path)) {
                return true;
            }
            // A seat reports failure by saying the step "failed". In a process that started no
            // others, OthersRun stays true, so only that file or the deadline ends the wait early.
            if (std::filesystem::exists(failed) || !OthersRun()) {
                throw std::runtime_error(fmt::format("{} failed before \"{}\":\n{}", seat, step, Logs()));
            }
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error(fmt::format("{} did not come to \"{}\":\n{}", seat, step, Logs()));
            }
            return false;
        },
        TimeSpan::FromDays(1));
    return ReadAll(path);
}

bool DeviceSeats::OthersRun() {
    for (auto it = _others.begin(); it != _others.end(); ++it) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 for a child that still runs. One that ended is reaped
        // here and must leave the list, since its id may be reused. Erasing invalidates the
        // iterator, so each call takes at most one, and later polls find the rest.
        if (waitpid(it->second, &status, WNOHANG) == it->second) {
            _othersFailed |= !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            _others.erase(it);
            return !_othersFailed;
        }
    }
    return !_othersFailed;
}

bool DeviceSeats::OthersPassed() {
    // The list is emptied before the waiting starts, leaving the destructor nothing to kill. The
    // wait has no time limit, and failures that OthersRun noted earlier still count.
    for (const auto& [seat, child] : std::exchange(_others, {})) {
        int status = 0;
        waitpid(child, &status, 0);
        _othersFailed |= !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return !_othersFailed;
}

std::string DeviceSeats::Logs() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
        if (entry.path().extension() == ".log") {
            all += fmt::format("--- {}'s device:\n{}\n", entry.path().stem().string(), ReadAll(entry.path()));
        }
    }
    return all;
}

}  // namespace quorvel::test
