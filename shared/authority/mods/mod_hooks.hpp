#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/mods/mod_hook.hpp"
#include "shared/model/mods/mod_table.hpp"

// Where the turn engine meets the scripting host, which lies above it. A script may keep whatever it is handed here
// for as long as it likes: the objects are shared, and a callback that is called after its hook does nothing.
namespace quorvel {

class GameOrder;
class GameOrderResult;
class GameSettings;
class Mod;
class ServerGame;
struct GameStanding;

/// What a mod wants done with the order being resolved. Any other value skips it silently too.
enum class ModOrderControl : std::int32_t { Keep = 0, Skip = 1, SkipAndSupressSkippedMessage = 2 };

/// Has a copy of the order resolved once the hook returns. Throws a `ScriptError` when its player is not in the game.
using AddModOrder = std::function<void(const GameOrder& order, bool skipIfThisOrderSkipped)>;

/// For `Server_Created`. The mod may change them.
struct SettingsHookArguments {
    std::shared_ptr<GameSettings> Settings;
    /// The checks that the game makes of the settings once the hook is over, run after each mod's hook: a refusal is
    /// that mod's failure, and names it.
    std::function<void(const GameSettings& settings)> CheckOpt;
};

/// For `Server_StartDistribution` and `Server_StartGame`. The mod may change it.
struct StandingHookArguments {
    std::shared_ptr<GameStanding> TurnZeroStanding;
};

/// For `Server_AdvanceTurn_Start` and `Server_AdvanceTurn_End`.
struct TurnHookArguments {
    AddModOrder AddOrder;
};

/// For `Server_AdvanceTurn_Order`.
struct OrderHookArguments {
    std::shared_ptr<const GameOrder> Order;
    /// Only that of an attack or transfer may be changed, and the change must set `ModChanged`.
    std::shared_ptr<GameOrderResult> Result;
    std::function<void(ModOrderControl)> Skip;
    AddModOrder AddOrder;
};

/// For `Server_GameCustomMessage`.
struct CustomMessageHookArguments {
    PlayerIDType SentBy;
    ModTable Payload;
    std::function<void(ModTable)> Reply;
};

/// What a hook's function receives after the game, in the order of the members.
using ModHookArguments = std::variant<SettingsHookArguments, StandingHookArguments, TurnHookArguments,
                                      OrderHookArguments, CustomMessageHookArguments>;

/// The calls of one mod's function that a context timed, and the whole milliseconds that they took together.
struct ModFunctionPerf {
    ModIDType ModID;
    std::string Function;
    double Spent = 0;
    int Times = 0;

    bool operator==(const ModFunctionPerf&) const = default;
};

/// Runs the server hooks of one game's mods. It belongs to one game object, and is destroyed before that object is
/// moved, assigned to or destroyed.
class IModContext {
public:
    virtual ~IModContext() = default;
    /// True when some mod has a function for the hook, and ran it.
    virtual bool InvokeHook(ServerGame& game, ModHook hook, const ModHookArguments& arguments,
                            std::optional<ModIDType> onlyThisModOpt) = 0;
    /// What its hooks took since it was last asked, each mod's functions in the order they first ran, for whoever
    /// hosts the game to keep. One that times nothing has nothing to hand on.
    virtual std::vector<ModFunctionPerf> TakePerformance() { return {}; }
};

using ModLinePrinted = std::function<void(ModIDType modID, const std::string& line)>;

struct ModContextOptions {
    /// Names the context in performance figures.
    std::string Description;
    std::vector<std::shared_ptr<const Mod>> Mods;
    ModLinePrinted LinePrinted;
    /// Takes the report of a script's error. It always throws.
    std::function<void(const Mod& mod, const std::string& report)> ErrorOccurred;
};

using ModContextFactory = std::function<std::unique_ptr<IModContext>(ModContextOptions options)>;

}  // namespace quorvel
