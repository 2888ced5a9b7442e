#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/viewmodels/session/deployment.hpp"

namespace quorvel {

/// The message is one line for the terminal, with the file and line at fault. It never quotes a value.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads the file that docs/settings.md describes. Both readers throw `SettingsError`.
namespace SettingsFile {

/// What the command line may say.
struct Overrides {
    std::optional<std::filesystem::path> File;  ///< Unlike the usual file, it must exist.
    std::optional<std::string> Server;
};

std::filesystem::path DefaultPath();
DeploymentSettings Load(const Overrides& overrides = {});
DeploymentSettings Parse(std::string_view text, std::string_view fileName,
                         const std::optional<std::string>& serverOverride = std::nullopt);

}  // namespace SettingsFile
}  // namespace quorvel
