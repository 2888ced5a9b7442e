/*
 * Gives access to the `LocalHost`, finds the mods of a game in its cache and passes on the lines
 * that mods print.
 */
#include "shared/authority/local/local_host.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel {

LocalHost& LocalHost::Current() {
    return RunState<LocalHost>();
}

Dictionary<ModIDType, std::shared_ptr<const Mod>> LocalHost::ModsOf(const GameSettingsBase& settings) const {
    return SharedUtility::ToDictionary(Keys(settings.Mods), std::identity(), [this](ModIDType modID) {
        std::shared_ptr<const Mod> mod = SharedUtility::ValueOrZero(ModCache, modID);
        // One missing mod refuses the whole set, so a game never starts with only some of its
        // mods.
        if (!mod) {
            throw UserConsumeableException(
                fmt::format("This game is played with mod {}, which is not on this device, so it cannot go on", modID));
        }
        return mod;
    });
}

void LocalHost::ModLogHandler(ModIDType modID, const std::string& line) {
    // Looked up for each line, so a handler set or cleared later also counts for contexts that
    // already exist.
    if (const ModLinePrinted& handler = Current().ModLogHandlerOpt) {
        handler(modID, line);
    }
}

}  // namespace quorvel
