#pragma once

#include <cstdint>

namespace quorvel {

/// Who made a template, and for which kind of game. Lists of templates name it without needing the rules.
enum class TemplateCategoryType : std::uint8_t {
    BuiltInMP = 1,
    BuiltInSPE,
    PlayerOwnedMP,
    PlayerOwnedSPE,
    SinglePlayerLevel
};

}  // namespace quorvel
