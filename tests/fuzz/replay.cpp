// The main that the sanitize build links a fuzz target with in place of the fuzzer's: it runs the target once over
// every file of the folders (or the files) that it is given, as the fuzzer does with -runs=0, and so replays the
// corpora and the inputs that once found a fault under both sanitizers in the sanitize build's tests.
//
// usage: fuzz_<format> FOLDER|FILE...
//
// As under the fuzzer, the empty input runs first and the others from the smallest up, each in a buffer of exactly its
// own size; an input may take ten seconds, allocate at most a gigabyte at once and the process hold at most two.
// Whatever stops the run names the input that it was on.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The limits that tools/scripts/fuzz gives the fuzzer, and a report of either sanitizer ends in abort(), where the
// input is named; the environment's ASAN_OPTIONS and UBSAN_OPTIONS may still change them.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024:allocator_may_return_null=0:hard_rss_limit_mb=2048:abort_on_error=1";
}
extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1";
}

namespace {

constexpr unsigned kSecondsAnInput = 10;

/// The input being run, for whatever stops the run to name; only written between inputs.
char g_current[4096] = "the empty input";

/// Writes with what may be called inside a signal handler.
void Say(const char* text) {
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

void SayCurrent() {
    Say("\nfuzz replay: stopped on ");
    Say(g_current);
    Say("\n");
}

void OnSignal(int signal) {
    if (signal == SIGALRM) {
        Say("\nfuzz replay: an input ran longer than ten seconds");
    }
    SayCurrent();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

struct Input {
    std::filesystem::path Path;
    std::uintmax_t Size = 0;
};

/// Every file that the arguments name, the smallest first, or nothing if one of them does not exist.
bool Collect(int count, char** arguments, std::vector<Input>& inputs) {
    for (int i = 1; i < count; ++i) {
        const std::filesystem::path given = arguments[i];
        std::error_code error;
        if (std::filesystem::is_regular_file(given, error)) {
            inputs.push_back({given, std::filesystem::file_size(given)});
        } else if (std::filesystem::is_directory(given, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(given)) {
                if (entry.is_regular_file()) {
                    inputs.push_back({entry.path(), entry.file_size()});
                }
            }
        } else {
            std::fprintf(stderr, "fuzz replay: no file or folder %s\n", given.c_str());
            return false;
        }
    }
    std::ranges::sort(
        inputs, [](const Input& a, const Input& b) { return a.Size != b.Size ? a.Size < b.Size : a.Path < b.Path; });
    return true;
}

bool Run(const Input& input) {
    std::ifstream file(input.Path, std::ios::binary);
    const std::vector<char> read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.Path.c_str());
        return false;
    }
    std::snprintf(g_current, sizeof g_current, "%s", input.Path.c_str());
    // A copy of its own size, so that a read past the end of the input is caught.
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[read.size()]);
    std::copy(read.begin(), read.end(), bytes.get());
    alarm(kSecondsAnInput);
    LLVMFuzzerTestOneInput(bytes.get(), read.size());
    alarm(0);
    return true;
}

}  // namespace

int main(int count, char** arguments) {
    if (count < 2) {
        std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", arguments[0]);
        return 2;
    }
    std::vector<Input> inputs;
    if (!Collect(count, arguments, inputs)) {
        return 2;
    }
    std::signal(SIGALRM, OnSignal);
    std::signal(SIGABRT, OnSignal);
    std::set_terminate([] {
        // An exception that the target let through, which the fuzzer counts as a crash.
        if (const std::exception_ptr escaped = std::current_exception()) {
            try {
                std::rethrow_exception(escaped);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "fuzz replay: uncaught exception: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "fuzz replay: uncaught exception\n");
            }
        }
        std::abort();
    });

    const std::uint8_t nothing = 0;
    alarm(kSecondsAnInput);
    LLVMFuzzerTestOneInput(&nothing, 0);
    alarm(0);
    for (const Input& input : inputs) {
        if (!Run(input)) {
            return 1;
        }
    }
    // What the leak check finds at exit is not the last input's.
    std::snprintf(g_current, sizeof g_current, "the check for leaks at exit, after every input");
    std::printf("%zu inputs, no fault\n", inputs.size() + 1);
    return 0;
}
