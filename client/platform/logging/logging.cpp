#include "client/platform/logging/logging.hpp"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "client/platform/logging/error_handler.hpp"
#include "engine/platform/stack_trace.hpp"
#include "shared/ai/ai_log.hpp"
#include "shared/foundation/core/concurrent_circular_buffer.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel::Logging {
namespace {

constexpr std::size_t kBufferEntries = 6000;
constexpr int kLongestEntry = 2500;
constexpr std::size_t kLargestFile = 8 << 20;
constexpr int kErrorDelayMS = 10;

/// Each run starts a new file, as does a run that has filled one. The one before it is kept too.
class LogFile {
public:
    void Open(std::filesystem::path path) {
        _stream.close();
        _path = std::move(path);
        _size = 0;
        // The game is playable without a log file, so no failure here is an error.
        std::error_code ignored;
        rename(_path, _path.string() + ".old", ignored);
        _stream.open(_path);
    }

    void Write(std::string_view line) {
        if (!_stream.is_open()) {
            return;
        }
        _stream << line << std::endl;
        _size += line.size();
        if (_size > kLargestFile) {
            Open(_path);
        }
    }

private:
    std::filesystem::path _path;
    std::ofstream _stream;
    std::size_t _size = 0;
};

/// `Init` makes it on the main thread, before any other can log.
struct State {
    const std::thread::id MainThread = std::this_thread::get_id();
    ConcurrentCircularBuffer<std::string> Buffer{kBufferEntries};
    std::mutex Mutex;
    LogFile File;
    bool Terminal = false;
    std::atomic<bool> StackTraces = false;
    std::function<void(std::string_view)> HandlerOpt;
};

/// Threads are numbered as they first log.
int ThreadID() {
    static std::atomic<int> count = 0;
    thread_local const int id = ++count;
    return id;
}

std::string GetFullMessage(std::string_view area, std::string_view message) {
    const DateTime now = TimeZk::Now();
    return fmt::format("T{} {} {}.{:03} {}: {}", ThreadID(), ToString(now), now.Second(), now.Millisecond(), area,
                       message);
}

std::string MakeEntry(std::string_view condition, std::string_view stackTrace, Level level) {
    std::string entry = stackTrace.empty() ? std::string(condition) : fmt::format("{}\n{}", condition, stackTrace);
    if (entry.size() > kLongestEntry && !ContainsText(condition, "-NoTruncate-")) {
        entry = SharedUtility::Ellipse(entry, kLongestEntry);
    }
    return level == Level::Plain ? entry : fmt::format("{} ({})", entry, EnumName(level));
}

void PassOnError(std::string_view condition, std::string_view stackTrace) {
    // Breadcrumbs are the main thread's, and say nothing about what another was doing.
    const bool onMainThread = std::this_thread::get_id() == RunState<State>().MainThread;
    const Action handle = [error = UncaughtError{std::string(condition), std::string(stackTrace),
                                                 onMainThread ? ErrorHandlerVM::Marker1() : "none", ThreadID()}] {
        HandleError({}, error);
    };
    if (TimerVM::IsInited()) {
        TimerVM::Delay("LoggingError", kErrorDelayMS, handle);
    } else {
        handle();
    }
}

}  // namespace

void Init(const Outputs& outputs) {
    State& state = RunState<State>();
    state.Terminal = outputs.Terminal;
    if (!outputs.FileOpt.empty()) {
        state.File.Open(outputs.FileOpt);
    }
    LoggingVM::Init(
        [](std::string_view area, std::string_view message) { Log(fmt::format("LoggingVM {}", area), message); });
    AILog::SetCaptureLog(
        [](std::string_view area, std::string_view message) { Log("AILog", "{}: {}", area, message); });
    AtEndOfRun([] { AILog::SetCaptureLog({}); });
    Log("Logging", "Initialized");
}

void Log(std::string_view area, std::string_view message) {
    const std::string trace = StackTracesEnabled() ? engine::CurrentStackTrace(1) : std::string();
    OnEngineLogMessage(GetFullMessage(area, message), trace, Level::Plain);
}

void LogWarning(std::string_view area, std::string_view message) {
    OnEngineLogMessage(GetFullMessage(area, fmt::format("WARNING: {}", message)), {}, Level::Warning);
}

void LogError(std::string_view area, std::string_view message) {
    OnEngineLogMessage(GetFullMessage(area, message), {}, Level::Error);
}

void OnEngineLogMessage(std::string_view condition, std::string_view stackTrace, Level level) {
    State& state = RunState<State>();
    const std::string entry = MakeEntry(condition, stackTrace, level);
    state.Buffer.Add(entry);

    std::unique_lock lock(state.Mutex);
    state.File.Write(entry);
    if (state.Terminal) {
        std::cerr << entry << '\n';
    }
    const auto handler = state.HandlerOpt;
    lock.unlock();

    if (level >= Level::Error) {
        PassOnError(condition, stackTrace);
    }
    if (handler) {
        handler(condition);
    }
}

void SetStackTracesEnabled(bool enabled) {
    RunState<State>().StackTraces = enabled;
}

bool StackTracesEnabled() {
    return RunState<State>().StackTraces;
}

void SetLogHandler(std::function<void(std::string_view line)> handler) {
    const std::scoped_lock lock(RunState<State>().Mutex);
    RunState<State>().HandlerOpt = std::move(handler);
}

std::vector<std::string> GetBufferLines() {
    return RunState<State>().Buffer.GetFullBuffer();
}

std::string GetBuffer() {
    return SharedUtility::JoinStrings(GetBufferLines(), "\n");
}

}  // namespace quorvel::Logging
