#pragma once

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}
struct Achievement;

/// One line of an achievement: a trophy or a medal, its name, and a button that explains it.
namespace AchievementRow {
void Create(StackRef stack, const Achievement& achievement, engine::Object& parent);
}

}  // namespace quorvel
