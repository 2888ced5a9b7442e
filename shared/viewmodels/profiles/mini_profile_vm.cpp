/*
 * Fills a player card whose tag line may arrive later than the card itself. The constructor picks
 * a text that can be shown at once and, where a profile is wanted, asks the cache for it;
 * EndLoadProfile then stores the answer, replaces the text and tells the screen to redraw.
 */
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"

#include "shared/foundation/time/time_text.hpp"
#include "shared/viewmodels/caches/mini_profile_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

// The cases are tested in order, so an AI gets its own text even when nobody is signed in. With
// loading suppressed, TagLineText stays empty and the refresh callback is not called from here.
MiniProfileVM::MiniProfileVM(PlayerIDType playerID, std::string playerNameWithAI, std::string playerNameRaw, int level,
                             bool isAI, Action refreshCB, bool supressLoadingFromServer)
    : PlayerID(playerID),
      PlayerNameWithAI(std::move(playerNameWithAI)),
      PlayerNameRaw(std::move(playerNameRaw)),
      Level(level),
      _refreshCB(std::move(refreshCB)) {
    if (isAI) {
        TagLineText = "(Computer-Controlled AI)";
    } else if (!SignIn::IsSignedIn()) {
        TagLineText = "Sign up for free to customize your picture, name and settings.  It's painless, promise!";
    } else if (!supressLoadingFromServer) {
        // Set before the request, so that an answer given immediately is not overwritten by it.
        TagLineText = "Loading...";
        MiniProfileCache::GetProfile(playerID, _lifetime.Bind([this](std::optional<quorvel::Profile> profile) {
            EndLoadProfile(std::move(profile));
        }));
    }
}

void MiniProfileVM::EndLoadProfile(std::optional<quorvel::Profile> ret) {
    _profile = std::move(ret);
    // No profile leaves the line blank, while a profile without a tag line still shows the
    // "Tagline: " prefix.
    TagLineText = _profile ? "Tagline: " + _profile->Tagline.value_or("") : "";
    if (_refreshCB) {
        _refreshCB();
    }
}

// Does not compare the date with the present, so a date already past is still worded as a
// vacation.
std::optional<std::string> MiniProfileVM::VacationString(std::optional<DateTime> onVacationUntil) {
    if (!onVacationUntil) {
        return std::nullopt;
    }
    return "On vacation until " + ToShortDateString(*onVacationUntil);
}

}  // namespace quorvel
