// The header of a saved single-player game, which is all that the saved-games list reads of each file.
#include <string>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/fuzz/any_refusal.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view header = fuzz::Text(data, size);
    // The saved-games list leaves out a file whose header it cannot read, whatever the error: a date out of range, say.
    fuzz::RefusedAny([&] {
        const SavedSPEGame save = SavedSPEGame::CreateFromSerializedStrings(header, [] { return std::string(); }, {});
        // What the list shows of it.
        save.ToString();
        save.PendingRecord(PlayerIDType(1));
    });
    return 0;
}
