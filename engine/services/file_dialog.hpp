#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The system's file dialogs. They return at once and the game keeps running behind them. The callback gets nothing
/// when the player cancels, and always when there is no real window.
namespace quorvel::engine::FileDialog {

using Callback = std::function<void(std::optional<std::filesystem::path>)>;

/// Extensions come without their dot; none means any file.
void Open(const std::string& title, const std::vector<std::string>& extensions, Callback onClosed);
/// Asks before it names a file that exists. Only the last part of the suggested name is used.
void Save(const std::string& title, const std::string& suggestedName, Callback onClosed);

}  // namespace quorvel::engine::FileDialog
