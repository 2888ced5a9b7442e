#include "tests/support/game_server/server_process.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

namespace {

/// Starts the program on the folder with the options, its output going to `output` and its error output to `errors`.
pid_t Spawn(const std::filesystem::path& data, const std::vector<std::string>& options,
            const std::filesystem::path& output, const std::filesystem::path& errors,
            const std::filesystem::path& program = {}) {
    std::vector<std::string> words{(program.empty() ? BuildDir() / "bin/quorvel-server" : program).string(), "--data",
                                   data.string()};
    if (const std::string database = TestDatabase(data); !database.empty()) {
        words.insert(words.end(), {"--database", database});
    }
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors == output) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int error = posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("Could not start quorvel-server");
    }
    return pid;
}

}  // namespace

ServerCommandResult RunServerCommand(const std::filesystem::path& data, const std::vector<std::string>& options) {
    const std::filesystem::path output = data.string() + ".output";
    const pid_t pid = Spawn(data, options, output, output);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream file(output);
    ServerCommandResult result{.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                               .Output = std::string(std::istreambuf_iterator<char>(file), {})};
    std::filesystem::remove(output);
    return result;
}

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("popen failed");
    }
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) {
        output += chunk.data();
    }
    if (pclose(pipe) != 0) {
        throw std::runtime_error(command + " failed: " + output);
    }
    return output;
}

ServerProcess::ServerProcess(const std::filesystem::path& data, const std::vector<std::string>& options,
                             const std::filesystem::path& program) {
    // A file of each process's own: two that start at once on one folder would otherwise read each other's line, and
    // one be taken for listening while it still lays the schema.
    static std::atomic<int> made = 0;
    const std::filesystem::path started = fmt::format("{}.started.{}.{}", data.string(), getpid(), ++made);
    std::filesystem::remove(started);
    std::vector<std::string> listening{"--port", "0"};
    listening.insert(listening.end(), options.begin(), options.end());
    _pid = Spawn(data, listening, started, "/dev/null", program);
    constexpr std::string_view kListening = "Listening on port ";
    for (int waited = 0; waited < 30'000; waited += 5) {
        std::ifstream file(started);
        std::string line;
        if (std::getline(file, line) && line.starts_with(kListening) && file.good()) {
            _port = std::stoi(line.substr(kListening.size()));
            // The program goes on writing to the file that it holds open.
            std::filesystem::remove(started);
            return;
        }
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = 0;
            throw std::runtime_error("quorvel-server ended before it listened");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Kill();
    throw std::runtime_error("quorvel-server did not listen");
}

ServerProcess::~ServerProcess() {
    Kill();
}

bool ServerProcess::Kill() {
    const pid_t pid = std::exchange(_pid, 0);
    if (!pid) {
        return true;
    }
    kill(pid, SIGKILL);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool ServerProcess::Stop() {
    const pid_t pid = std::exchange(_pid, 0);
    int status = 0;
    return pid && kill(pid, SIGTERM) == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace quorvel::test
