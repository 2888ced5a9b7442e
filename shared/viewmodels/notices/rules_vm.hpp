#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// The community rules, which a player must agree to before going on.
namespace quorvel::RulesVM {

inline constexpr int RulesID = 4;
extern const std::string_view Rules;

/// The dialog shows the lead and the rules, and runs the continuation once the server has taken the agreement.
using Show = std::function<void(StackRef stack, const std::string& lead, std::function<void()> continuation)>;

void Init(Show showRules);
/// Runs the continuation at once unless the player has not agreed to the current rules.
void Check(StackRef stack, std::function<void()> continuation);
void RecordRulesAcceptedLocally();

}  // namespace quorvel::RulesVM
