#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

struct LevelResults;
struct SPEData;

/// The level path: the tutorial, the campaign and then the community's levels, each unlocked by the one before.
namespace LevelProgression {

std::span<const TemplateIDType> Levels();
/// Counted from 0; nothing for a template that is not on the path.
std::optional<int> PositionOf(TemplateIDType level);
std::optional<TemplateIDType> NextLevel(TemplateIDType level);

/// Templates that are not on the path are always unlocked.
bool IsUnlocked(TemplateIDType level, const std::function<bool(TemplateIDType)>& hasWonOrSkipped);
bool IsUnlocked(TemplateIDType level, const SPEData& data);

/// A win in this many turns or fewer earns the level's gold star; 0 when it has none.
int GoldStar(TemplateIDType level);
bool IsGoldStar(const LevelResults& results);

/// "5 levels won, 1 gold star, 2 levels skipped"
std::string TallyText(const SPEData& data);

}  // namespace LevelProgression
}  // namespace quorvel
