/*
 * Reads a player's open-game filters from local storage once, at construction, and then answers
 * from its fields whether a game passes them all. Each setter updates the field and the bucket
 * together, so the two agree without a separate save. The setters look the bucket up anew on every
 * call, while the fields are read only by the constructor, so an instance belongs to the player
 * whose bucket was current when it was built.
 */
#include "shared/viewmodels/mygames/open_games_filters.hpp"

#include <cstdint>

#include "shared/protocol/games/game_info.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

LocalStorageVM::Bucket Bucket() {
    return LocalStorageVM::PlayerSpecificBucket();
}

}  // namespace

OpenGamesFilters::OpenGamesFilters() {
    const LocalStorageVM::Bucket bucket = Bucket();
    _hideLotteryGames = bucket->Get<bool>(HideLotteryGamesKey).value_or(true);
    _pace = static_cast<OpenGamePreference>(
        bucket->Get<std::int32_t>(PaceKey).value_or(static_cast<std::int32_t>(OpenGamePreference::AllGames)));
    // Has no default, unlike the others: a missing key is itself the third state, which shows
    // games with and without mods.
    _mods = bucket->Get<bool>(ModsKey);
    _hideGamesWithEntryFees = bucket->Get<bool>(HideGamesWithEntryFeesKey).value_or(false);
    _hideGamesWithoutPrizes = bucket->Get<bool>(HideGamesWithoutPrizesKey).value_or(false);
}

void OpenGamesFilters::SetHideLotteryGames(bool hide) {
    _hideLotteryGames = hide;
    Bucket()->SetValue(HideLotteryGamesKey, hide);
}

void OpenGamesFilters::SetPace(OpenGamePreference pace) {
    _pace = pace;
    Bucket()->SetValue(PaceKey, static_cast<std::int32_t>(pace));
}

void OpenGamesFilters::SetMods(std::optional<bool> mods) {
    _mods = mods;
    if (mods) {
        Bucket()->SetValue(ModsKey, *mods);
    } else {
        // Deleting the key is how the unset state is stored; a leftover value would come back as a
        // filter at the next construction.
        Bucket()->DeleteValue(ModsKey);
    }
}

void OpenGamesFilters::SetHideGamesWithEntryFees(bool hide) {
    _hideGamesWithEntryFees = hide;
    Bucket()->SetValue(HideGamesWithEntryFeesKey, hide);
}

void OpenGamesFilters::SetHideGamesWithoutPrizes(bool hide) {
    _hideGamesWithoutPrizes = hide;
    Bucket()->SetValue(HideGamesWithoutPrizesKey, hide);
}

bool OpenGamesFilters::GameMatches(const GameInfo& game) const {
    // With RealTimeGames the right side is true, so games that are not real-time are rejected.
    // With any other pace but AllGames it is false, and real-time games are rejected.
    if (_pace != OpenGamePreference::AllGames && game.RealTimeGame != (_pace == OpenGamePreference::RealTimeGames)) {
        return false;
    }
    if (_hideLotteryGames && game.IsLottery()) {
        return false;
    }
    if (_mods) {
        // A game without settings counts as having no mods: it passes when the filter is false and
        // fails when it is true.
        const bool hasMods = game.SettingsOpt && game.SettingsOpt->ProcessCachedString().HasMods;
        if (hasMods != *_mods) {
            return false;
        }
    }
    if (_hideGamesWithEntryFees && game.CoinEntryFee >= 1) {
        return false;
    }
    return !(_hideGamesWithoutPrizes && game.CoinPrize == 0);
}

}  // namespace quorvel
