/*
 * Keeps a game's local colours as a single text in the signed-in player's bucket. `TryStorage`
 * splits the text on the same '|' and '=' that `Save` joins with, and the single-colour `Save`
 * reads everything, changes one entry and writes it all back.
 */
#include "client/live/colors/local_colors_persistence.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::LocalColorsPersistence {

namespace {

std::string Key(GameIDType gameID) {
    return fmt::format("LocalColor_{}", gameID.GetValue());
}

}  // namespace

// Nothing stored gives no value, while a stored value that is not text gives an empty dictionary.
std::optional<Dictionary<PlayerIDType, GameColor>> TryStorage(GameIDType gameID) {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    const std::optional<StoredValue> stored = bucket->GetValueSync(Key(gameID));
    if (!stored) {
        return std::nullopt;
    }
    Dictionary<PlayerIDType, GameColor> colors;
    const auto* text = std::get_if<std::string>(&*stored);
    if (!text) {
        return colors;
    }
    for (const std::string& item : SharedUtility::SplitOnChar(*text, '|')) {
        const std::vector<std::string> parts = SharedUtility::SplitOnChar(item, '=');
        if (parts.size() < 2) {
            continue;
        }
        const std::optional<int> player = SharedUtility::TryParseInt(parts[0]);
        const std::optional<int> index = SharedUtility::TryParseInt(parts[1]);
        // The index is checked before it becomes a colour. In "12=3|x=4" the second item is
        // skipped, and a player listed twice keeps the last valid colour.
        if (player && index && GameColor::IsValidIndex(*index)) {
            colors[PlayerIDType(*player)] = GameColor::FromIndex(*index);
        }
    }
    return colors;
}

Dictionary<PlayerIDType, GameColor> Storage(GameIDType gameID) {
    return TryStorage(gameID).value_or(Dictionary<PlayerIDType, GameColor>());
}

void Save(GameIDType gameID, const Dictionary<PlayerIDType, GameColor>& colors) {
    std::vector<std::string> items;
    for (const auto& [player, color] : colors) {
        items.push_back(fmt::format("{}={}", player.GetValue(), color.Index));
    }
    LocalStorageVM::PlayerSpecificBucket()->SetValue(Key(gameID), fmt::format("{}", fmt::join(items, "|")));
}

// Items that could not be read are absent from the dictionary, so this rewrite drops them from
// storage.
void Save(GameIDType gameID, PlayerIDType playerID, GameColor color) {
    Dictionary<PlayerIDType, GameColor> colors = Storage(gameID);
    colors[playerID] = color;
    Save(gameID, colors);
}

}  // namespace quorvel::LocalColorsPersistence
