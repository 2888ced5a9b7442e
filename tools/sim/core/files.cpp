/*
 * Reads and writes whole files, reporting failures as a UserConsumeableException. A write goes to
 * a draft, which then takes the file's place by a rename, so the old contents stay until the new
 * ones are written. A DraftGuard spans that work and shares the draft's name with the signal
 * handler through gDraft. There is one gDraft for the whole process, so writes must not overlap.
 */
#include "tools/sim/core/files.hpp"

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::sim {
namespace {

// The draft being written, for the handler of an interrupt, which may not allocate.
std::array<char, 4096> gDraft{};

// The default action is restored before the signal is raised again, so the program ends as the
// signal would have ended it, instead of entering this handler anew.
extern "C" void RemoveDraftAndStop(int signal) {
    if (gDraft[0] != '\0') {
        std::remove(gDraft.data());
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class DraftGuard {
public:
    explicit DraftGuard(const std::filesystem::path& draft) : _draft(draft) {
        const std::string text = draft.string();
        // At most 4095 bytes fit beside the closing zero. A longer name is not stored, gDraft
        // stays empty, and the handler then removes nothing.
        if (text.size() < gDraft.size()) {
            std::copy(text.begin(), text.end(), gDraft.begin());
            gDraft[text.size()] = '\0';
        }
        _interrupt = std::signal(SIGINT, RemoveDraftAndStop);
        _terminate = std::signal(SIGTERM, RemoveDraftAndStop);
    }
    ~DraftGuard() {
        std::signal(SIGINT, _interrupt);
        std::signal(SIGTERM, _terminate);
        gDraft[0] = '\0';
        std::error_code ignored;
        // After a successful rename there is no draft left, which is no error here. The error code
        // keeps other failures from throwing out of a destructor.
        std::filesystem::remove(_draft, ignored);
    }
    DraftGuard(const DraftGuard&) = delete;
    DraftGuard& operator=(const DraftGuard&) = delete;

private:
    std::filesystem::path _draft;
    void (*_interrupt)(int);
    void (*_terminate)(int);
};

}  // namespace

std::string ReadRegularFile(const std::filesystem::path& file, std::size_t mostBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw UserConsumeableException(fmt::format("{} is not a file", file.string()));
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > mostBytes) {
        throw UserConsumeableException(fmt::format("{} is larger than {} bytes", file.string(), mostBytes));
    }
    std::ifstream stream(file, std::ios::binary);
    std::string contents(static_cast<std::size_t>(size), '\0');
    if (!stream || !stream.read(contents.data(), static_cast<std::streamsize>(contents.size()))) {
        throw UserConsumeableException(fmt::format("Cannot read {}", file.string()));
    }
    return contents;
}

void WriteFileByDraft(const std::filesystem::path& file, const std::string& contents) {
    const std::filesystem::path draft = file.string() + ".draft";
    // The guard stands before the draft is opened, so that each throw below passes through its
    // destructor.
    const DraftGuard guard(draft);
    // The flush brings a write error to light before the rename can replace the old file. The
    // stream is a temporary, closed as soon as the condition is evaluated.
    if (!(std::ofstream(draft, std::ios::binary) << contents << std::flush)) {
        throw UserConsumeableException(fmt::format("Cannot write {}", file.string()));
    }
    std::error_code error;
    std::filesystem::rename(draft, file, error);
    if (error) {
        throw UserConsumeableException(fmt::format("Cannot write {}: {}", file.string(), error.message()));
    }
}

}  // namespace quorvel::sim
