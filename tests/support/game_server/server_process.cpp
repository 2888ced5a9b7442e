#include "tests/support/game_server/server_process.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {

namespace {

/// What is taken down as the process ends, in the reverse of the order started, by the number of its `TakenDown`.
/// Each belongs to the process that started it: a child forked from that one takes down only its own. Never
/// destroyed, since the process may end after its statics are.
class Leftovers {
public:
    static Leftovers& Get() {
        static auto* leftovers = new Leftovers;
        return *leftovers;
    }

    int Add(std::function<void()> down) {
        const std::scoped_lock lock(_mutex);
        _downs.emplace(++_next, Down{getpid(), std::move(down)});
        return _next;
    }

    /// What `id` was to take down, once.
    std::function<void()> Take(int id) {
        const std::scoped_lock lock(_mutex);
        const auto found = _downs.find(id);
        if (found == _downs.end() || found->second.Owner != getpid()) {
            return nullptr;
        }
        std::function<void()> down = std::move(found->second.What);
        _downs.erase(found);
        return down;
    }

    /// Everything of this process's, once; a second end that comes meanwhile (an exception that a thread meets as its
    /// server is killed under it) waits for the first to finish rather than end the process halfway.
    void TakeDownAll() {
        const std::scoped_lock ending(_ending);
        std::vector<std::function<void()>> downs;
        {
            const std::scoped_lock lock(_mutex);
            for (auto down = _downs.begin(); down != _downs.end();) {
                if (down->second.Owner == getpid()) {
                    downs.push_back(std::move(down->second.What));
                    down = _downs.erase(down);
                } else {
                    ++down;
                }
            }
        }
        for (auto down = downs.rbegin(); down != downs.rend(); ++down) {
            Run(*down);
        }
    }

    static void Run(const std::function<void()>& down) {
        try {
            down();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Could not take down what was started: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "Could not take down what was started\n");
        }
    }

private:
    struct Down {
        pid_t Owner;
        std::function<void()> What;
    };

    std::mutex _mutex;
    std::recursive_mutex _ending;
    std::map<int, Down> _downs;
    int _next = 0;
};

/// The signals that end a run from outside it, each written to this pipe by its handler, and read by a thread of
/// the process that set it up, which takes everything down before the signal ends the process as it would have.
constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};
std::array<int, 2> gEndingPipe{-1, -1};
/// The process whose thread reads the pipe, or 0 before any.
std::atomic<pid_t> gWatching = 0;
std::mutex gInstalling;
std::terminate_handler gTerminate = nullptr;

void OnEndingSignal(int signal) {
    if (gWatching.load() != getpid()) {
        // A child forked from the process that set this up, before it starts anything itself: it ends as it would
        // have, and leaves its parent's pipe alone.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(gEndingPipe[1], &number, 1);
}

void TakeDownOnEndingSignal(int from) {
    unsigned char number = 0;
    while (read(from, &number, 1) != 1) {
        if (errno != EINTR) {
            return;
        }
    }
    Leftovers::Get().TakeDownAll();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

/// In a process that starts something, and again in a child forked from it that does: a signal that ends it, an
/// exception that nothing caught and an exit take down what is left. A signal that was ignored (a run under nohup,
/// or in the background of a script) or that the program handles itself stays so.
void TakeDownOnAnyEnd() {
    const std::scoped_lock lock(gInstalling);
    const pid_t self = getpid();
    if (gWatching == self) {
        return;
    }
    const bool first = gWatching == 0;
    if (!first) {
        // The parent's pipe, whose reader did not come through the fork.
        close(gEndingPipe[0]);
        close(gEndingPipe[1]);
    }
    if (pipe2(gEndingPipe.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    if (first) {
        for (const int signal : kEndingSignals) {
            struct sigaction was {};
            if (sigaction(signal, nullptr, &was) != 0 || was.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = OnEndingSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction(signal, &action, nullptr);
        }
        gTerminate = std::set_terminate([] {
            Leftovers::Get().TakeDownAll();
            (gTerminate ? gTerminate : std::abort)();
        });
        std::atexit([] { Leftovers::Get().TakeDownAll(); });
    }
    gWatching = self;
    std::thread(TakeDownOnEndingSignal, gEndingPipe[0]).detach();
}

/// Ends the process group that `pid` leads, and waits for its leader.
void EndGroup(pid_t pid, int signal) {
    kill(-pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
}

/// Starts the program on the folder with the options, its output going to `output` and its error output to `errors`;
/// with `grouped`, in a process group of its own.
pid_t Spawn(const std::filesystem::path& data, const std::vector<std::string>& options,
            const std::filesystem::path& output, const std::filesystem::path& errors,
            const std::filesystem::path& program = {}, bool grouped = false) {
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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (grouped) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int error = posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("Could not start quorvel-server");
    }
    return pid;
}

}  // namespace

TakenDown::TakenDown(std::function<void()> down) {
    TakeDownOnAnyEnd();
    _id = Leftovers::Get().Add(std::move(down));
}

TakenDown::~TakenDown() {
    if (const std::function<void()> down = Leftovers::Get().Take(_id)) {
        Leftovers::Run(down);
    }
}

bool TakenDown::Release() {
    return Leftovers::Get().Take(_id) != nullptr;
}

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
    _pid = Spawn(data, listening, started, "/dev/null", program, true);
    _takenDown = std::make_unique<TakenDown>([pid = _pid] { EndGroup(pid, SIGKILL); });
    constexpr std::string_view kListening = "Listening on port ";
    bool ended = false;
    const bool settled = WaitUntil(
        [&] {
            std::ifstream file(started);
            std::string line;
            if (std::getline(file, line) && line.starts_with(kListening) && file.good()) {
                _port = std::stoi(line.substr(kListening.size()));
                return true;
            }
            // Seen without reaping it, so that what it started in its group is ended with it.
            siginfo_t info{};
            ended =
                waitid(P_PID, static_cast<id_t>(_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == _pid;
            return ended;
        },
        std::chrono::seconds(30));
    if (settled && !ended) {
        // The program goes on writing to the file that it holds open.
        std::filesystem::remove(started);
        return;
    }
    Kill();
    throw std::runtime_error(ended ? "quorvel-server ended before it listened" : "quorvel-server did not listen");
}

ServerProcess::~ServerProcess() {
    Kill();
}

bool ServerProcess::Kill() {
    const pid_t pid = std::exchange(_pid, 0);
    if (!pid || !_takenDown->Release()) {
        return true;
    }
    kill(-pid, SIGKILL);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool ServerProcess::Stop() {
    const pid_t pid = std::exchange(_pid, 0);
    if (!pid || !_takenDown->Release()) {
        return false;
    }
    const bool sent = kill(-pid, SIGTERM) == 0;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quorvel::test
