#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvSession;
struct KelvLevel;
struct KelvLevelInfo;

/// What the Idle mode does across its screens: where a level comes from and how a new one starts.
namespace KelvUtility {

/// The screens that the Idle mode's flows open, filled in by the screens themselves.
struct Scenes {
    /// Shows the session at the local index; the session is absent when the screen is to load it.
    std::function<void(StackRef, std::shared_ptr<KelvSession> sessionOpt, std::optional<int> index)> PushSession;
    /// Removes every screen above the Idle main menu.
    std::function<void(StackRef)> PopToMainMenu;
    /// Opens the abandon dialog for the session under the header; it grants the partial AP and then runs the
    /// confirmation, at once for a level only just begun. False when there is nothing to abandon.
    std::function<bool(StackRef, const std::string& header, std::shared_ptr<KelvSession>, bool showEvenIfNoneCaptured,
                       std::function<void()> confirmed)>
        Abandon;
    /// Removes every session screen from the stack.
    std::function<void(StackRef)> PopSessions;
};
void SetScenes(Scenes scenes);
const Scenes& GetScenes();
/// A level is being fetched to start, and pushes its session screen once it is in hand.
bool LevelStarting();

/// Where an older revision of a built-in level is kept: `name` is the level ID and its revision joined by "_".
std::string OldLevelUrl(const std::string& name);
/// The level of a downloaded file. Refuses a file larger than any level, a document type declaration, and a level
/// other than the one asked for.
std::shared_ptr<const KelvLevel> ReadOldLevelFile(ByteSpan bytes, int levelID, int revision);

/// The level's content, from the app or else downloaded.
void GetLevel(StackRef stack, const KelvLevelInfo& level, std::function<void(std::shared_ptr<const KelvLevel>)> cont);
/// Starts the level in a free slot, resumes it when asked and in progress, or, with every slot taken, replaces the
/// first level in progress once the player agrees. The new level and its map are fetched before anything is
/// abandoned, so that a failed download costs nothing.
void StartLevel(StackRef stack, const KelvLevelInfo& level, bool resumeExistingIfInProgress);
/// Fetches the level and its map, then starts a new session in the slot, replacing whatever was there.
void StartLevelWithoutOverwriteCheck(StackRef stack, const KelvLevelInfo& level, int slot, bool forceSave);
/// The same, running `beforeStart` once the level and its map are in hand and just before the session starts, so
/// that what it gives up is kept when the download fails.
void StartLevelWithoutOverwriteCheck(StackRef stack, const KelvLevelInfo& level, int slot, bool forceSave,
                                     std::function<void()> beforeStart);

}  // namespace KelvUtility
}  // namespace quorvel
