#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class GameSettingsBase;
struct Player;

/// What all the games on this device know of the application around them. Until it is filled in, nobody is signed in
/// and no mod can run.
struct LocalHost {
    static LocalHost& Current();

    /// Null when nobody is signed in.
    std::function<const Player*()> SignedInPlayer = [] { return nullptr; };
    std::function<std::string()> SignedInEmail;
    /// The colour that the human takes.
    std::function<GameColor()> DefaultColor = [] { return GameColor(); };

    /// The mods known on the device, from which games take theirs.
    Dictionary<ModIDType, std::shared_ptr<const Mod>> ModCache;
    ModContextFactory CreateModContext;
    /// Receives each line that a mod prints, while it is set.
    ModLinePrinted ModLogHandlerOpt;

    /// Throws for a mod that the device does not know.
    Dictionary<ModIDType, std::shared_ptr<const Mod>> ModsOf(const GameSettingsBase& settings) const;

    /// The line handler for any mod context on the device.
    static void ModLogHandler(ModIDType modID, const std::string& line);
};

}  // namespace quorvel
