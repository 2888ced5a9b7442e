#include "shared/viewmodels/lobby/special_colors.hpp"

#include <utility>

#include "shared/protocol/players/player.hpp"

namespace quorvel::SpecialColors {
namespace {

constexpr std::pair<int, PlayerFlags> kUnlocks[] = {
    {25, PlayerFlags::CanUseColorTyrianPurple},    {28, PlayerFlags::CanUseColorMardiGras},
    {31, PlayerFlags::CanUseColorRoyalBlue},       {32, PlayerFlags::CanUseColorWildStrawberry},
    {36, PlayerFlags::CanUseColorPinkLace},        {49, PlayerFlags::CanUseColorSmokyBlack},
    {50, PlayerFlags::CanUseColorGreenPrison},     {51, PlayerFlags::CanUseColorBlueDiagonals},
    {52, PlayerFlags::CanUseColorGreenDiagonals},  {53, PlayerFlags::CanUseColorHeartsStrawberry},
    {54, PlayerFlags::CanUseColorHeartsOrchid},    {55, PlayerFlags::CanUseColorSendrak},
    {56, PlayerFlags::CanUseColorDiceOrange},      {57, PlayerFlags::CanUseColorDicePink},
    {58, PlayerFlags::CanUseColorArcherOrangeRed}, {59, PlayerFlags::CanUseColorArcherGreen},
};

}  // namespace

std::optional<PlayerFlags> UnlockingFlag(GameColor color) {
    for (const auto& [index, flag] : kUnlocks) {
        if (index == color.Index) {
            return flag;
        }
    }
    return std::nullopt;
}

std::vector<GameColor> UnlockedBy(const Player* playerOpt) {
    std::vector<GameColor> unlocked;
    if (!playerOpt) {
        return unlocked;
    }
    for (const GameColor& color : GameColor::AllColors()) {
        if (const auto flag = UnlockingFlag(color); flag && playerOpt->Flags.IsEnabled(*flag, true)) {
            unlocked.push_back(color);
        }
    }
    return unlocked;
}

}  // namespace quorvel::SpecialColors
