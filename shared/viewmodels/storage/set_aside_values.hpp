#pragma once

#include <string>
#include <string_view>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class ILocalStorageBucket;

/// A value that the device kept and can no longer read is set aside whole, beside the others, under its key with
/// `Prefix` before it, in place of one set aside before: nothing reads it again but a report or a support request,
/// and nothing is lost that could be mended by hand. Only caches, which are downloaded again, are deleted instead.
/// The player hears of what was set aside once, on the main menu, unless the feature that read it told them itself.
namespace SetAsideValues {

inline constexpr std::string_view Prefix = "Damaged_";

/// The key under which a damaged value of the key is kept.
std::string KeyFor(std::string_view key);
/// Whether a value of the key that cannot be read is set aside rather than deleted.
bool Keeps(const ILocalStorageBucket& bucket, std::string_view key);
/// Sets aside a value that the store reads but its feature cannot, and notes it as `Note` does.
void SetAside(ILocalStorageBucket& bucket, const std::string& key, std::string_view reason);
/// Notes, and logs with why, that the store set the key's value aside; the store has moved it already.
void Note(const ILocalStorageBucket& bucket, std::string_view key, std::string_view reason);
/// The values set aside since the player was last told, whose keys begin with `keyPrefix`, count as told: their
/// feature has said so in its own words.
void Told(std::string_view keyPrefix);
/// What the player is told of the values set aside and not yet told, or nothing.
std::string Message();
/// Shows `Message` on the stack, once, when there is one.
void Tell(StackRef stack);

}  // namespace SetAsideValues
}  // namespace quorvel
