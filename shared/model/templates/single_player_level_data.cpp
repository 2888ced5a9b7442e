/*
 * Appends AI directives to a level, creating the optional list only when the first one arrives.
 */
#include "shared/model/templates/single_player_level_data.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void SinglePlayerLevelData::AddAIDirective(std::string directive) {
    if (!AIDirectivesOpt) {
        AIDirectivesOpt.emplace();
    }
    AIDirectivesOpt->push_back(std::move(directive));
}

}  // namespace quorvel
