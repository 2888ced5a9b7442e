// A map's details as the device keeps them and the server hands them out: read and checked, then played on.
#include <optional>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/support/authority/local_game.hpp"

using namespace quorvel;

namespace {

/// Beyond this a game's turn takes long enough to slow the search more than it teaches.
constexpr std::size_t kLargestPlayed = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<MapDetails> map;
    fuzz::Refused<FormatError>([&] { map.emplace(MapDetails::ReadChecked(fuzz::Bytes(data, size))); });
    if (!map) {
        return 0;
    }
    // A map that passed its check may be looked at by the designer's review and played on.
    map->IsReadyForPlaying(false, true);
    for (const auto& [id, mode] : map->DistributionModes) {
        map->BuildDistribution(id, [](BonusIDType) { return 1; });
    }
    // Games are made only on maps that are ready, as the review of a published map makes sure.
    if (map->Territories.size() < 2 || map->Territories.size() > kLargestPlayed ||
        map->IsReadyForPlaying(true, false)) {
        return 0;
    }
    fuzz::Refused<UserConsumeableException>([&] {
        ServerGameSP game =
            test::StartLocalGame(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), *map);
        game.TakeAiTurns();
    });
    return 0;
}
