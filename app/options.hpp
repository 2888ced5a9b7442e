#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "client/platform/settings/settings_file.hpp"
#include "engine/math/vector.hpp"

namespace quorvel {

/// The message is one line for the terminal.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What the command line says.
struct Options {
    static const std::string_view kUsage;

    bool Help = false;
    bool Version = false;
    bool Mobile = false;
    /// The Idle mode alone, as its own application: its menu is the bottom of every tab.
    bool Idle = false;
    bool Verbose = false;
    std::optional<engine::Vector2Int> Size;
    std::filesystem::path DataDirectory;
    SettingsFile::Overrides Settings;
    std::optional<std::string> DeepLink;
    /// 0 lets the window choose.
    int DrawingThreads = 0;

    /// Throws `UsageError`.
    static Options Parse(std::span<const std::string> arguments);
};

}  // namespace quorvel
