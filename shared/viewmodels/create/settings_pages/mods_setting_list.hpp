#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"

namespace quorvel {

/// One titled group of the mods page, its mods in the order of their rows.
struct ModsSettingGroupInfo {
    std::string Header;
    std::vector<ModInfo> Mods;
};

/// What the mods page shows and writes, apart from the mods' own interfaces.
namespace ModsSettingList {

/// Without a filter: the groups of mods not publicly approved first, as "Development Mods", then the public ones by
/// category, promoted first. With one: a single group of the mods that carry the tag. Rows go by approval, then name.
std::vector<ModsSettingGroupInfo> Groups(const std::vector<ModInfo>& mods, const std::optional<std::string>& tagFilter);

/// "Filter: #tag", or "Filter: All".
std::string FilterButtonText(const std::optional<std::string>& tagFilter);

/// The template's mods after a submit: what the rows gave, in their order, and, for a mod that has no row (hidden by
/// the filter), the template's own entry as it was, so that a filter never loses a mod or its settings.
Dictionary<ModIDType, ModGame> Submitted(const Dictionary<ModIDType, ModGame>& before,
                                         const std::vector<ModIDType>& rowMods, const std::vector<ModGame>& collected);

}  // namespace ModsSettingList
}  // namespace quorvel
