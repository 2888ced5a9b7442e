/*
 * Lets the player choose a file to load or save, then reads or writes it. Each request builds a
 * callback that takes the chosen path, or nothing after a cancel, and passes it to
 * `AnswerForTests` first; the engine's dialog opens only if that declines. The file is touched
 * inside the callback, so failures surface there and not in the call that asked. `BrowseForFile`
 * and `SaveFile` let them out as exceptions, while `ReadLimited` turns file errors into an
 * outcome.
 */
#include "client/platform/services/file_picker.hpp"

#include <algorithm>

#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/stored_form.hpp"
#include "engine/services/file_dialog.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::FilePicker {
namespace {

using Choice = std::optional<std::filesystem::path>;

constexpr std::string_view kArea = "FilePickerScene";

struct State {
    Choice PathForTests;
};

/// Answers in the player's place, if a test has asked for that.
bool AnswerForTests(const engine::FileDialog::Callback& chosen) {
    const Choice& path = RunState<State>().PathForTests;
    // Fails at once in an automated test without a path, where a dialog would otherwise open with
    // nobody to answer it.
    Assert::Fatal(path || !ConfigurationVM::IsAutomatedTest(), "Must set PathForTests");
    if (path) {
        // Even with no delay the answer goes through a timer rather than a direct call, so callers
        // see it come later, as from a dialog. The path is copied into the call, so changing
        // `PathForTests` meanwhile does not alter an answer already queued.
        TimerVM::Delay("FilePicker", 0, std::bind_front(chosen, path));
    }
    return path.has_value();
}

Bytes Read(const std::filesystem::path& path) {
    try {
        return engine::ReadWholeFile(path);
    } catch (const std::system_error& error) {
        // Only system errors become a message for the player; other exceptions pass through
        // unchanged.
        throw UserConsumeableException(error.what());
    }
}

void Write(const std::filesystem::path& path, ByteSpan contents) {
    try {
        engine::WriteFileAtomically(path, contents);
    } catch (const std::system_error& error) {
        ThrowWriteFailure(error, path);
    }
}

}  // namespace

void BrowseForFile(const std::string& prompt, const std::string& fileFilter, std::function<void(Bytes)> cont) {
    const auto chosen = [cont = std::move(cont)](const Choice& path) {
        if (!path) {
            Logging::Log(kArea, "BrowseForFile failure");
            return;
        }
        Logging::Log(kArea, "BrowseForFile success: {}", path->string());
        cont(Read(*path));
    };
    std::vector<std::string> extensions;
    // ".svg" becomes "svg". A filter without a leading dot, such as "*.svg", leaves the list empty
    // just as ".*" does, and so does not narrow the choice.
    if (fileFilter.starts_with('.') && fileFilter != ".*") {
        extensions.push_back(fileFilter.substr(1));
    }
    if (!AnswerForTests(chosen)) {
        engine::FileDialog::Open(prompt, extensions, chosen);
    }
}

LimitedFile ReadLimited(const std::filesystem::path& path, std::size_t mostBytes) {
    std::error_code error;
    // The overload with an error code does not throw for a missing file. The default result
    // returned below already means unreadable, with no contents.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return {};
    }
    // The limit itself is allowed: with 1000, a file of 1000 bytes is read and one of 1001 is too
    // big.
    if (size > mostBytes) {
        return {.Result = LimitedFile::Outcome::TooBig};
    }
    try {
        return {.Result = LimitedFile::Outcome::Read, .Contents = engine::ReadWholeFile(path, mostBytes)};
    } catch (const std::system_error& failure) {
        // The file may have grown since its size was read.
        return {.Result = failure.code() == std::errc::file_too_large ? LimitedFile::Outcome::TooBig
                                                                      : LimitedFile::Outcome::Unreadable};
    }
}

void BrowseForLimitedFile(const std::string& prompt, std::vector<std::string> extensions, std::size_t mostBytes,
                          std::function<void(LimitedFile)> cont) {
    const auto chosen = [cont = std::move(cont), mostBytes](const Choice& path) {
        if (!path) {
            Logging::Log(kArea, "BrowseForLimitedFile failure");
            return;
        }
        Logging::Log(kArea, "Got path {}", path->string());
        LimitedFile file = ReadLimited(*path, mostBytes);
        Logging::Log(kArea, "Got bytes={}", file.Contents.size());
        // Reached for files that are too big or unreadable too, so the receiver must look at
        // `Result` before using the contents. Only a cancel ends without it.
        cont(std::move(file));
    };
    // A dot here would make the dialog's filter "*..svg", which hides every ordinary file.
    Assert::Fatal(
        std::ranges::none_of(
            extensions, [](const std::string& extension) { return extension.empty() || extension.starts_with('.'); }),
        "An extension is named without its dot");
    if (!AnswerForTests(chosen)) {
        engine::FileDialog::Open(prompt, extensions, chosen);
    }
}

void SaveFile(const std::string& prompt, const std::string& defaultFileName, Bytes fileContents) {
    // The callback owns the contents, since the player may choose long after this function has
    // returned.
    const auto chosen = [contents = std::move(fileContents)](const Choice& path) {
        if (path) {
            Write(*path, contents);
        }
        // A failed write throws before this line, so it logs true only after a completed write,
        // and false after a cancel.
        Logging::Log(kArea, "File exported: {}", LoggingVM::Bool(path.has_value()));
    };
    if (!AnswerForTests(chosen)) {
        engine::FileDialog::Save(prompt, defaultFileName, chosen);
    }
}

// The path answers every later request until it is changed, not just the next one. An empty one
// brings the real dialog back, outside automated tests.
void SetPathForTests(Choice path) {
    RunState<State>().PathForTests = std::move(path);
}

}  // namespace quorvel::FilePicker
