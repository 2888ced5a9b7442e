#include "shared/model/templates/single_player_level_data.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void SinglePlayerLevelCardModification::Fields(BinaryIO& io) {
    io(InitialPieces);
}

void SinglePlayerLevelData::AddAIDirective(std::string directive) {
    if (!AIDirectivesOpt) {
        AIDirectivesOpt.emplace();
    }
    AIDirectivesOpt->push_back(std::move(directive));
}

void SinglePlayerLevelData::Fields(BinaryIO& io) {
    io(AIType, CardModifiers, DateWentPublic, ParentLevelID, SetColors, SetNames, State);
}

}  // namespace quorvel
