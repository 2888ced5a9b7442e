#include "shared/mods/context/mod_context.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/errors/error_types_fwd.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/mods/context/mod_allowances.hpp"
#include "shared/mods/context/mod_data.hpp"
#include "shared/mods/context/mod_perf_tracker.hpp"
#include "shared/mods/globals/globals.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/game_proxies.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"

namespace quorvel::mods {
namespace {

/// The hooks that share an allowance: those of one turn, and those of a game's start.
enum class Phase : std::uint8_t { None, Start, Turn };

Phase PhaseOf(ModHook hook) {
    switch (hook) {
        case ModHook::Server_Created:
        case ModHook::Server_StartDistribution:
        case ModHook::Server_StartGame: return Phase::Start;
        case ModHook::Server_AdvanceTurn_Start:
        case ModHook::Server_AdvanceTurn_Order:
        case ModHook::Server_AdvanceTurn_End: return Phase::Turn;
        default: return Phase::None;
    }
}

const char* PhaseWords(Phase phase) {
    return phase == Phase::Turn ? "in one turn" : "as the game starts";
}
/// The orders that one mod may add in one turn: each is kept in the turn's record and in the save.
constexpr int kMostOrdersPerTurn = 5000;
/// What the turn keeps of an order that a mod adds, for each byte of the order's binary form: the records of an order
/// take this much more in memory than in their binary form, at the most.
constexpr std::size_t kHeldPerCopiedByte = 16;
/// A report longer than this is cut: it is shown to the player whole.
constexpr int kMostReportLength = 8000;

/// What a mod has added in the turn going on.
struct AddedOrders {
    int Count = 0;
    /// What the turn's copies of them take, counted against the mod's memory.
    std::size_t HeldBytes = 0;
};

// The order of the checks follows what mods have always seen: the first failing mod ends the hook.
class ModContext final : public IModContext {
public:
    explicit ModContext(ModContextOptions options) : _options(std::move(options)), _perf(_options.Description) {
        for (const auto& mod : _options.Mods) {
            Assert::Fatal(!_mods.contains(mod->ID), "Mod {} is given twice", mod->ID);
            _mods.emplace(mod->ID, mod);
        }
    }

    ~ModContext() override {
        // Scripts go first: their proxies may still point into the token.
        _scripts.clear();
    }

    bool InvokeHook(ServerGame& game, ModHook hook, const ModHookArguments& arguments,
                    std::optional<ModIDType> onlyThisModOpt) override {
        if (std::ranges::none_of(_mods, [&](const auto& entry) { return entry.second->HandlesHook(hook); })) {
            return false;
        }
        MakeScripts();
        SetAllowances(hook);
        _token->Game = &game;
        _token->Map = &game.Map();
        const LambdaDisposal clear([this] { _token->ModExecuting = nullptr; });

        const std::string functionName(ToString(hook));
        const std::string filename = FilenameForHook(hook);
        bool ran = false;
        for (const auto& [modID, mod] : _mods) {
            if (!mod->HandlesHook(hook) || (onlyThisModOpt && *onlyThisModOpt != modID)) {
                continue;
            }
            LuaScript& script = *_scripts.at(modID);
            _token->ModExecuting = mod.get();
            ShareTurnTime(script);
            const auto started = std::chrono::steady_clock::now();
            const LambdaDisposal counted([&] {
                if (_phase != Phase::None) {
                    _turnModTime += std::chrono::steady_clock::now() - started;
                    _turnModInstructions += script.SharedUsed();
                }
            });
            // Events made while the mod runs are its own.
            const GameOrderEvent::ModScope scope(modID);
            try {
                script.LoadScript(mod->CodeFiles().at(filename).Code, filename);
                if (!_createdGameGlobal.contains(modID)) {
                    auto table = std::make_shared<HostMap>();
                    table->Add("Settings", ModProxyRO(game.Game.SharedSettings(), script));
                    table->Add("Map", ModProxyRO(game.Game.SharedMap(), script));
                    script.RegisterGlobalObject("__game", std::shared_ptr<const HostMap>(std::move(table)));
                    _createdGameGlobal.insert(modID);
                }
                script.RegisterGlobalObject("__game.ServerGame", ModProxyRO(game, script));
                script.RegisterGlobalObject(
                    "__game.Game",
                    ModProxyRO(std::shared_ptr<const GameZk>(game.Game.SharedSettings(), &game.Game), script));
                script.RegisterGlobalObject("Mod", ModGlobal(script, game, *mod));
                const bool called = script.CallFunctionIfExists(functionName, [&] {
                    _perf.FunctionStart(modID, functionName);
                    std::vector<LuaValue> args{LuaGlobalPlaceholder{"__game"}};
                    AppendArguments(args, script, game, arguments, AddedCount(modID));
                    return args;
                });
                if (called) {
                    _perf.FunctionEnd(modID, functionName);
                    ran = true;
                    CheckSettings(*mod, game, hook, arguments);
                }
            } catch (const LuaScriptError& error) {
                Report(*mod, game, hook, error.DecoratedMessage(), error.CallStack());
            } catch (const ScriptTimeoutError& error) {
                // A mod that runs too long has failed as surely as one that raised an error.
                Report(*mod, game, hook, fmt::format("{}: {}", functionName, error.what()), error.CallStack());
            } catch (const ServerException&) {
                throw;
            } catch (const std::exception& error) {
                // Whatever else stopped the mod's hook stopped it because of the mod: it is told as the mod's.
                Report(*mod, game, hook, fmt::format("{}: {}", filename, error.what()), {});
            }
            _token->ModExecuting = nullptr;
        }
        if (hook == ModHook::Server_Created) {
            // The settings are copied once this hook is over; proxies kept from it may not reach the live game's.
            for (const auto& entry : _scripts) {
                entry.second->FreezeChildrenOfProxies();
            }
        }
        return ran;
    }

    std::vector<ModFunctionPerf> TakePerformance() override {
        std::vector<ModFunctionPerf> taken;
        for (const auto& [modID, functions] : _perf.TakeBooked()) {
            for (const auto& [name, data] : functions) {
                taken.push_back(
                    {.ModID = modID, .Function = name, .Spent = data.TimeSpent, .Times = data.TimesInvoked});
            }
        }
        return taken;
    }

private:
    /// A turn's hooks share one allowance, given afresh at its start, and so do the hooks of a game's start; the other
    /// hooks have only their own budgets.
    void SetAllowances(ModHook hook) {
        const Phase phase = PhaseOf(hook);
        const bool begins = hook == ModHook::Server_AdvanceTurn_Start || hook == ModHook::Server_Created;
        if (phase != Phase::None && (begins || phase != _phase)) {
            for (const auto& entry : _scripts) {
                entry.second->SetAllowance(kTurnInstructions, PhaseWords(phase), kTurnTime);
            }
            ReleaseTurnCopies();
            _turnModTime = {};
            _turnModInstructions = 0;
        } else if (phase == Phase::None && _phase != Phase::None) {
            ReleaseTurnCopies();
            for (const auto& entry : _scripts) {
                entry.second->SetAllowance(std::nullopt, {});
            }
        }
        _phase = phase;
    }

    /// In a turn or a game's start, a hook may take no more than what the game's mods have left of the time that
    /// they share.
    void ShareTurnTime(LuaScript& script) const {
        if (_phase == Phase::None) {
            script.SetSharedLeft(std::nullopt, std::nullopt, {});
            return;
        }
        script.SetSharedLeft(
            std::max<std::int64_t>(kAllModsTurnInstructions - _turnModInstructions, 0),
            std::max<std::chrono::steady_clock::duration>(kAllModsTurnTime - _turnModTime, {}),
            fmt::format("the game's mods used all of the {} million instructions and {} seconds that they may use "
                        "together {}",
                        kAllModsTurnInstructions / 1'000'000, std::chrono::duration<double>(kAllModsTurnTime).count(),
                        PhaseWords(_phase)));
    }

    std::shared_ptr<AddedOrders> AddedCount(ModIDType modID) {
        std::shared_ptr<AddedOrders>& count = _ordersAdded[modID];
        if (!count) {
            count = std::make_shared<AddedOrders>();
        }
        return count;
    }

    /// The turn's copies of the orders that mods added are the game's once the turn is over.
    void ReleaseTurnCopies() {
        for (const auto& [modID, added] : _ordersAdded) {
            if (const auto script = _scripts.find(modID); script != _scripts.end()) {
                script->second->ReleaseCopies(added->HeldBytes);
            }
            added->HeldBytes = 0;
        }
        _ordersAdded.clear();
    }

    void MakeScripts() {
        if (!_scripts.empty()) {
            return;
        }
        for (const auto& [modID, mod] : _mods) {
            const ModIDType id = modID;
            const Mod* source = mod.get();
            _scripts.emplace(modID,
                             std::make_unique<LuaScript>(LuaScriptOptions{
                                 .LinePrinted = [this, id](const std::string& line) { _options.LinePrinted(id, line); },
                                 .GetExternalFile =
                                     [source](const std::string& name) {
                                         const auto found = source->CodeFiles().find(name);
                                         if (found == source->CodeFiles().end()) {
                                             throw ScriptError(fmt::format("The mod has no file {}", name));
                                         }
                                         return found->second.Code;
                                     },
                                 .Token = _token,
                                 .HookArgumentsExpire = true}));
        }
    }

    static void AppendArguments(std::vector<LuaValue>& args, LuaScript& script, ServerGame& game,
                                const ModHookArguments& arguments, const std::shared_ptr<AddedOrders>& added) {
        std::visit(
            [&]<class A>(const A& hookArguments) {
                if constexpr (std::is_same_v<A, SettingsHookArguments>) {
                    args.push_back(ModProxyRW(hookArguments.Settings, script));
                } else if constexpr (std::is_same_v<A, StandingHookArguments>) {
                    args.push_back(ModProxyRW(hookArguments.TurnZeroStanding, script));
                } else if constexpr (std::is_same_v<A, TurnHookArguments>) {
                    args.push_back(AddOrderFunction(script, game, hookArguments.AddOrder, added));
                } else if constexpr (std::is_same_v<A, CustomMessageHookArguments>) {
                    args.push_back(ToLua(hookArguments.SentBy));
                    args.push_back(ToLua(hookArguments.Payload));
                    const auto reply = hookArguments.Reply;
                    args.push_back(
                        MakeHostFunction<1>([reply](const LuaValue& answer) { reply(ModTableFromLua(answer)); }));
                } else if constexpr (std::is_same_v<A, OrderHookArguments>) {
                    args.push_back(ModProxyRO(hookArguments.Order, script));
                    const std::shared_ptr<GameOrderResult>& result = hookArguments.Result;
                    if (result && result->Is<GameOrderAttackTransferResult>()) {
                        args.push_back(
                            ModProxyRW(std::static_pointer_cast<GameOrderAttackTransferResult>(result), script));
                    } else {
                        args.push_back(ModProxyRO(std::shared_ptr<const GameOrderResult>(result), script));
                    }
                    const auto skip = hookArguments.Skip;
                    args.push_back(MakeHostFunction<1>([skip](const LuaValue& control) {
                        skip(static_cast<ModOrderControl>(FromLua<int>(control)));
                    }));
                    args.push_back(AddOrderFunction(script, game, hookArguments.AddOrder, added));
                }
            },
            arguments);
    }

    /// Adds a copy of an order that the mod made. An event may belong to nobody; every other order to a player.
    static LuaValue AddOrderFunction(LuaScript& script, ServerGame& game, const AddModOrder& addOrder,
                                     std::shared_ptr<AddedOrders> added) {
        LuaScript* owner = &script;
        ServerGame* server = &game;
        return MakeHostFunction<2>(
            [owner, server, addOrder, added](const LuaValue& proxy, const LuaValue& withThisOrder) {
                const std::shared_ptr<GameOrder> order = OrderFromLua(*owner, proxy);
                if (!order) {
                    Throw("GameOrder cannot be nil");
                }
                if (added->Count >= kMostOrdersPerTurn) {
                    Throw(fmt::format("A mod may add at most {} orders in one turn", kMostOrdersPerTurn));
                }
                TakeInModMadeModifications(*owner, order);
                const bool isEvent = order->Is<GameOrderEvent>();
                if (!server->Game.Players.contains(order->PlayerID) &&
                    !(isEvent && order->PlayerID == TerritoryStanding::NeutralPlayerID)) {
                    Throw(
                        fmt::format("PlayerID of order invalid.  Must be a valid player in the game, or Neutral for "
                                    "GameOrderEvent.  Saw {}",
                                    order->PlayerID));
                }
                if (isEvent) {
                    CheckEvent(order->As<GameOrderEvent>(), *server);
                }
                // The turn takes it as it takes a player's order, so it keeps the rules of every order.
                GameValidateOrders::ValidateModOrder(server->Game, *order);
                // The turn keeps a copy of the whole order, at every call, which takes the mod's time to make and
                // its memory while the turn keeps it.
                const std::size_t bytes = SerializeBinaryHelper(order).size();
                owner->ChargeCopy(bytes);
                owner->HoldCopies(bytes * kHeldPerCopiedByte);
                added->HeldBytes += bytes * kHeldPerCopiedByte;
                addOrder(*order->Clone(), ImportFromLua_Boolean(withThisOrder));
                ++added->Count;
            });
    }

    /// What the turn would otherwise fail on later, far from the mod.
    static void CheckEvent(const GameOrderEvent& event, const ServerGame& game) {
        for (const TerritoryModification& mod : event.TerritoryModifications) {
            if (!game.Map().Territories.contains(mod.TerritoryID)) {
                Throw(fmt::format("Territory {} is not on the map", mod.TerritoryID));
            }
        }
        if (const auto cards = event.RemoveWholeCardsOpt()) {
            for (const PlayerIDType playerID : Keys(*cards)) {
                if (!game.Game.Players.contains(playerID)) {
                    Throw(fmt::format("{} is not a player in the game", playerID));
                }
            }
        }
    }

    static LuaValue ReadStored(const Dictionary<ModIDType, std::string>& stored, ModIDType modID) {
        const auto found = stored.find(modID);
        return ToLua(found == stored.end() ? ModTable() : DeserializeModTable(found->second));
    }

    /// The mod's stored data: read afresh from the stored text at every read, replaced at every write.
    static LuaValue ModGlobal(LuaScript& script, ServerGame& game, const Mod& mod) {
        const ModIDType modID = mod.ID;
        ServerGame* server = &game;
        auto getter = [server, modID](const std::string& key) -> LuaValue {
            if (key == "Settings") {
                const auto& mods = server->Settings().Mods;
                const auto found = mods.find(modID);
                return ToLua(found == mods.end() ? ModTable() : DeserializeModTable(found->second.SettingsSerialized));
            }
            if (key == "PublicGameData") {
                return ReadStored(server->Game.PublicModDataSerialized, modID);
            }
            if (key == "PrivateGameData") {
                return ReadStored(server->PrivateModDataSerialized, modID);
            }
            if (key == "PlayerGameData") {
                auto map = std::make_shared<HostMap>();
                if (const auto found = server->PlayerModData.find(modID); found != server->PlayerModData.end()) {
                    for (const auto& [playerID, text] : found->second) {
                        map->Add(ToLua(playerID), ToLua(DeserializeModTable(text)));
                    }
                }
                return std::shared_ptr<const HostMap>(std::move(map));
            }
            Throw(fmt::format("Key {} does not exist on Mod", key));
        };
        auto setter = [server, modID](const std::optional<std::string>& key, const LuaValue& value) {
            if (key == "PublicGameData" || key == "PrivateGameData") {
                const bool isPublic = key == "PublicGameData";
                std::string text =
                    SerializeModTable(isPublic ? "PublicModData" : "PrivateModData", ModTableFromLua(value));
                (isPublic ? server->Game.PublicModDataSerialized : server->PrivateModDataSerialized)
                    .insert_or_assign(modID, std::move(text));
                return;
            }
            if (key == "PlayerGameData") {
                Dictionary<PlayerIDType, std::string> texts;
                for (const auto& [playerKey, table] : ImportTable(value).Entries) {
                    const PlayerIDType playerID = IntegerKey<PlayerIDType>(playerKey);
                    if (!server->Game.Players.contains(playerID)) {
                        Throw("PlayerGameData can only contain players in the game");
                    }
                    texts.insert_or_assign(playerID, SerializeModTable("PlayerGameData", ModTableFromLua(table)));
                }
                server->PlayerModData.insert_or_assign(modID, std::move(texts));
                return;
            }
            Throw(fmt::format("Key {} does not exist for writing on Mod", key.value_or("")));
        };
        return script.LuaMetatable(std::nullopt, std::nullopt, std::move(getter), std::move(setter));
    }

    /// The settings that a mod's `Server_Created` made must be ones that the game takes, or the mod has failed.
    void CheckSettings(const Mod& mod, const ServerGame& game, ModHook hook, const ModHookArguments& arguments) {
        const auto* settings = std::get_if<SettingsHookArguments>(&arguments);
        if (!settings || !settings->CheckOpt) {
            return;
        }
        std::string refusal;
        try {
            settings->CheckOpt(*settings->Settings);
            return;
        } catch (const ServerException& error) {
            refusal = error.ExtraInfo ? fmt::format("{}: {}", ToString(error.ErrorType), *error.ExtraInfo)
                                      : ToString(error.ErrorType);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        Report(mod, game, hook,
               fmt::format("{}: the game cannot be created with the settings that the mod made: {}", ToString(hook),
                           refusal),
               {});
    }

    [[noreturn]] void Report(const Mod& mod, const ServerGame& game, ModHook hook, const std::string& message,
                             const std::vector<std::string>& stack) {
        _token->ModExecuting = nullptr;
        // Each line of the mod's own text stays one line, written out plainly, so that none reads as the host's.
        std::string report = ShownModText(message);
        for (const std::string& line : stack) {
            report += "\n" + ShownModText(line);
        }
        if (Utf16Length(report) > kMostReportLength) {
            report = std::string(Utf16Prefix(report, kMostReportLength)) + "\u2026";
        }
        report += fmt::format("\n\nGameID={}\nHook={}", game.Game.ID, ToString(hook));
        _options.ErrorOccurred(mod, report);
        throw std::logic_error("_errorOccurred did not throw");
    }

    ModContextOptions _options;
    Dictionary<ModIDType, std::shared_ptr<const Mod>> _mods;
    // One token for the scripts of this context alone, so that two games open at once never mistake each other's
    // running mod.
    std::shared_ptr<ModToken> _token = std::make_shared<ModToken>();
    ModPerfTracker _perf;
    Dictionary<ModIDType, std::unique_ptr<LuaScript>> _scripts;
    HashSet<ModIDType> _createdGameGlobal;
    /// The orders that each mod has added in the turn going on. The game outlives its context, whose hooks are
    /// handed this count.
    Dictionary<ModIDType, std::shared_ptr<AddedOrders>> _ordersAdded;
    Phase _phase = Phase::None;
    /// The real time that the hooks of every mod have taken in the turn going on.
    std::chrono::steady_clock::duration _turnModTime{};
    std::int64_t _turnModInstructions = 0;
};

}  // namespace

std::unique_ptr<IModContext> CreateModContext(ModContextOptions options) {
    return std::make_unique<ModContext>(std::move(options));
}

}  // namespace quorvel::mods
