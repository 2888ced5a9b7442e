#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

namespace quorvel {

class ILocalStorageBucket;

/// Idle files on the device that cannot be read, or that load but break the rules that play assumes, are set aside
/// rather than deleted or left to fail again: each moves to its key with `Prefix` before it, replacing one set aside
/// before, where nothing reads it but a report or the player's support request. The player hears of it once.
namespace KelvDamagedFiles {

/// As every value of the device that cannot be read is set aside.
inline constexpr std::string_view Prefix = SetAsideValues::Prefix;
/// Where a whole save of another account is kept, apart from the damaged ones so that neither replaces the other.
inline constexpr std::string_view OtherAccountPrefix = "OtherAccount_";

/// What was set aside: the player, a level in progress that could not be read, one that failed in play, of which
/// the player is told at once by its screen, or the player of another account found where this account's belongs.
enum class Kind { Player, Level, FailedLevel, OtherAccount };

/// The key under which a value of the key set aside for that kind is kept.
std::string SetAsideKey(std::string_view key, Kind kind = Kind::Player);
/// Moves the value of each key that exists out of the way, logs why and notes the kind for `Tell`.
void SetAside(ILocalStorageBucket& bucket, std::initializer_list<std::string> keys, Kind kind, std::string_view reason);
/// Whether the player's file was set aside in this run: a player who had played here still starts in the Idle mode.
bool PlayerSetAside();
/// What the player is told of the files set aside since the last time, or nothing.
std::string Message();
/// Shows `Message` on the stack, once, when there is one.
void Tell(StackRef stack);
/// Forgets what this run set aside, as a new run does.
void Reset();

}  // namespace KelvDamagedFiles
}  // namespace quorvel
