/*
 * Finds the program's directories, and reads and writes files on Linux. The data, cache and config
 * lookups take an environment variable that holds an absolute path, or else fall back to the home
 * directory. Whole-file reads are bounded by the caller's limit, and writes go to a temporary file
 * that is then renamed over the target. `LastError` builds its exception from errno, so nothing
 * may disturb errno between the failing call and it.
 */
#include "engine/services/files.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::engine {
namespace {

namespace fs = std::filesystem;

using File = std::unique_ptr<std::FILE, decltype([](std::FILE* file) { std::fclose(file); })>;

// Shared by temporary files and the probe, so that `IsUnfinishedWrite` recognises either when a
// killed run leaves it behind.
constexpr std::string_view kUnfinishedPrefix = ".writing-";

/// The XDG rules ignore a variable that is empty or relative.
fs::path AbsolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? value : "";
}

fs::path HomeDirectory() {
    if (fs::path home = AbsolutePathIn("HOME"); !home.empty()) {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    if (!user) {
        throw std::runtime_error("There is no home directory to keep files in (set HOME).");
    }
    return user->pw_dir;
}

fs::path BaseDirectory(const char* variable, std::string_view underHome) {
    const fs::path base = AbsolutePathIn(variable);
    return base.empty() ? HomeDirectory() / underHome : base;
}

fs::path PrivateDirectory(const char* variable, std::string_view underHome, std::string_view application) {
    fs::path directory = BaseDirectory(variable, underHome) / application;
    // True only when the directory was made just now, so an existing one keeps its permissions.
    if (fs::create_directories(directory)) {
        fs::permissions(directory, fs::perms::owner_all);
    }
    return directory;
}

std::system_error LastError(std::string_view action, const fs::path& path) {
    // Saved first, since building the message may change errno.
    const int code = errno;
    return {code, std::generic_category(), "Could not " + std::string(action) + " " + path.string()};
}

}  // namespace

fs::path DataDirectory(std::string_view application) {
    return PrivateDirectory("XDG_DATA_HOME", ".local/share", application);
}

fs::path CacheDirectory(std::string_view application) {
    return PrivateDirectory("XDG_CACHE_HOME", ".cache", application);
}

fs::path ConfigDirectory(std::string_view application) {
    return BaseDirectory("XDG_CONFIG_HOME", ".config") / application;
}

fs::path ExecutableDirectory() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path ResourceDirectory() {
    const fs::path share = fs::path("share") / "quorvel";
    const fs::path prefix = ExecutableDirectory().parent_path();
    // For /opt/game/bin/app this tries /opt/game/share/quorvel, then /opt/share/quorvel, and stops
    // before the root. If neither exists, the first is returned.
    for (fs::path folder = prefix; folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::is_directory(folder / share)) {
            return folder / share;
        }
    }
    return prefix / share;
}

namespace {

/// Opens for reading without waiting: opening a pipe waits for a writer, which may never come, and reading one waits
/// for its data; neither is a file to be read whole, and both are refused.
File OpenToReadWhole(const fs::path& path, struct stat& status) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    if (fstat(descriptor, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        ::close(descriptor);
        // Set after closing, which may itself change errno; the caller's message is made from it.
        errno = EINVAL;
        return nullptr;
    }
    // From here the stream owns the descriptor; only if fdopen fails is it closed by hand.
    File file(fdopen(descriptor, "rb"));
    if (!file) {
        ::close(descriptor);
    }
    return file;
}

}  // namespace

Bytes ReadWholeFile(const fs::path& path, std::size_t mostBytes) {
    struct stat status {};
    const File file = OpenToReadWhole(path, status);
    Bytes contents;
    // Made to the file's size at once rather than grown as it is read, which copies all read so far each time.
    if (file && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= mostBytes) {
        // The size is only a hint: the loop below reads to the end even if the file has grown or
        // shrunk since.
        contents.reserve(static_cast<std::size_t>(status.st_size));
    }
    std::array<std::uint8_t, 1 << 16> chunk;
    while (file && !std::feof(file.get()) && !std::ferror(file.get())) {
        const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
        contents.insert(contents.end(), chunk.begin(), chunk.begin() + count);
        // Checked after each chunk, so an endless device is stopped at most 64 KiB past the limit.
        // A file of exactly `mostBytes` passes.
        if (contents.size() > mostBytes) {
            throw std::system_error(
                std::make_error_code(std::errc::file_too_large),
                fmt::format("Cannot read {}: it is larger than {} bytes", path.string(), mostBytes));
        }
    }
    if (!file || std::ferror(file.get())) {
        throw LastError("read", path);
    }
    return contents;
}

Bytes ReadFilePart(const fs::path& path, std::uint64_t offset, std::size_t length) {
    const File file(std::fopen(path.c_str(), "rbe"));
    if (!file || fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
        throw LastError("read", path);
    }
    Bytes contents(length);
    // Seeking past the end succeeds, so a short file shows up here: asking for 50 bytes from
    // offset 100 of a 120-byte file yields 20, and the message names byte 150.
    if (std::fread(contents.data(), 1, length, file.get()) != length) {
        if (std::ferror(file.get())) {
            throw LastError("read", path);
        }
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                fmt::format("Cannot read {}: it ends before byte {}", path.string(), offset + length));
    }
    return contents;
}

void WriteFileAtomically(const fs::path& path, ByteSpan contents) {
    // In the target's own folder, because a rename cannot cross file systems. mkstemp replaces the
    // X's in place and makes the file accessible to the user alone.
    std::string temporary = (path.parent_path() / kUnfinishedPrefix).string() + "XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        throw LastError("write", path);
    }
    const File file(fdopen(descriptor, "wb"));
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents. Empty contents skip fwrite, which would return 0 and look like a
    // failure.
    const bool written = file &&
                         (contents.empty() || std::fwrite(contents.data(), contents.size(), 1, file.get()) == 1) &&
                         std::fflush(file.get()) == 0 && fsync(descriptor) == 0;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Taken before the removal, which may change errno.
        const std::system_error error = LastError("write", path);
        std::remove(temporary.c_str());
        throw error;
    }
}

void RequireWritableDirectory(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        throw std::system_error(error ? error : std::make_error_code(std::errc::not_a_directory),
                                fmt::format("{} is not a folder", folder.string()));
    }
    const fs::path probe = folder / (std::string(kUnfinishedPrefix) + "probe");
    // An empty file is enough to try creating, syncing and renaming. A probe left by an earlier
    // run is replaced.
    WriteFileAtomically(probe, {});
    fs::remove(probe, error);
}

bool IsUnfinishedWrite(const fs::path& path) {
    return path.filename().string().starts_with(kUnfinishedPrefix);
}

}  // namespace quorvel::engine
