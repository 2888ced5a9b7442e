#pragma once

#include "engine/ui/node.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// A template as the quick-match lists and the news of unlocked templates show it: its map, its name, what else the
/// row says, and its unusual settings, with the row's own controls at its end.
/// `lines` is a `Fragment` of what stands under the name.
engine::Node TemplateRow(StackRef stack, const GameTemplateInfo& shown, engine::Node lines, engine::Node actions);

}  // namespace quorvel
