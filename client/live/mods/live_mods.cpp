#include "client/live/mods/live_mods.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_global.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/mods/context/mod_data.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/game_proxies.hpp"
#include "shared/mods/proxies/order_proxies.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/mods/proxies/state_proxies.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {

using mods::LuaFunction;
using mods::LuaValue;
using mods::Throw;

namespace {

constexpr std::string_view kCustomMessageWait = "LiveMod.SendGameCustomMessage";

/// The window of custom messages, shared by every open game.
struct CustomMessageWindow {
    int SentRecently = 0;
    std::optional<Stopwatch> TimerOpt;
};

ModUISource SourceOf(const Mod& mod) {
    ModUISource source{.Name = mod.Name, .ID = mod.ID.GetValue()};
    for (const auto& [name, file] : mod.CodeFiles()) {
        source.CodeFiles.emplace(name, file.Code);
    }
    return source;
}

bool IsModsFault(const LuaScriptHost& script, const std::exception& error) {
    // A run that used up its instructions is the mod's doing too: it ends in the mod's error dialog, and the game
    // goes on.
    return script.IsInterpreterError(error) || dynamic_cast<const mods::ScriptTimeoutError*>(&error) != nullptr;
}

void ShowModError(StackRef stack, const std::exception& error, GameIDType gameID, std::optional<ModIDType> modID) {
    if (const auto& show = ModUIHooksInstalled().ShowModError) {
        show(stack, std::nullopt, error, gameID, modID ? std::optional(modID->GetValue()) : std::nullopt);
    } else {
        AlertVM::DoPopup(stack, fmt::format("Sorry, the mod has failed.  Error: \n{}", error.what()));
    }
}

/// Calls a function that a script handed over, later, when its answer has come. Failures of the script end in the
/// mod error dialog.
/// The arguments are made only once the script is known to be there still: a mod whose files changed has a new one.
void CallBack(const std::weak_ptr<LuaScriptHost>& weak, StackRef stack, GameIDType gameID, const LuaFunction& function,
              const std::function<std::vector<LuaValue>(mods::LuaScript&)>& makeArgs) {
    const std::shared_ptr<LuaScriptHost> script = weak.lock();
    if (!script) {
        return;
    }
    try {
        script->Lua().Call(function, makeArgs(script->Lua()), [&](const mods::LuaScriptError& error) {
            ShowModError(stack, error, gameID, std::nullopt);
        });
    } catch (const std::exception& error) {
        if (!IsModsFault(*script, error)) {
            throw;
        }
        ShowModError(stack, error, gameID, std::nullopt);
    }
}

LuaFunction RequireFunction(const LuaValue& value, const char* what) {
    if (!std::holds_alternative<LuaFunction>(value)) {
        Throw(fmt::format("{} must be a function", what));
    }
    return std::get<LuaFunction>(value);
}

/// The open game behind a game table, which a script may keep after the game has closed.
LiveVM& RequireLive(const engine::Handle<Live>& root) {
    LiveVM* vm = root ? root->ActiveVM() : nullptr;
    if (!vm || !vm->IsLoaded()) {
        Throw("The game is no longer open");
    }
    return *vm;
}

int TurnNumberArg(const LuaValue& value, int lowest, int highest) {
    const int number = mods::ImportFromLua_Int32(value);
    if (number < lowest || number > highest) {
        Throw(fmt::format("Turn number {} is out of range: this game's turns are {} to {}", number, lowest, highest));
    }
    return number;
}

Dictionary<PlayerIDType, OrderList> TeammatesOrders(const GameLinks& links) {
    Dictionary<PlayerIDType, OrderList> orders;
    if (links.Latest && links.Latest->TeammatesOrders) {
        for (const auto& [player, teammate] : *links.Latest->TeammatesOrders) {
            orders.emplace(player, teammate.Orders.value_or(OrderList()));
        }
    }
    return orders;
}

LuaValue ExportOrders(mods::LuaScript& lua, const LiveVM& vm) {
    LoggingVM::Log("LiveMods", "Beginning to export orders");
    auto table = std::make_shared<mods::HostMap>();
    std::int32_t index = 0;
    if (vm.IsIn(LiveStateKind::BuildingTurn)) {
        for (const OrderRow& row : vm.BuildingTurn().Orders()) {
            if (!row->Order->Is<GameOrderPick>()) {
                table->Add(++index, mods::ModProxyRO(std::shared_ptr<const GameOrder>(row->Order), lua));
            }
        }
    }
    LoggingVM::Log("LiveMods", "Exported {} orders", index);
    return std::shared_ptr<const mods::HostMap>(std::move(table));
}

void ImportOrders(mods::LuaScript& lua, LiveVM& vm, const LuaValue& value) {
    const GameLinks& links = vm.Links;
    const GamePlayer* us = links.Us();
    if (!us) {
        return;
    }
    LoggingVM::Log("LiveMods", "Importing orders");
    // Copies: the objects behind the proxies stay the script's.
    const OrderList orders = mods::ImportFromLua_List<OrderPtr>(value, [&](const LuaValue& element) -> OrderPtr {
        const std::shared_ptr<GameOrder> order = mods::OrderFromLua(lua, element);
        if (!order) {
            Throw("Orders cannot contain nil");
        }
        mods::TakeInModMadeModifications(lua, order);
        return order->Clone();
    });
    LoggingVM::Log("LiveMods", "Imported {} orders", orders.size());
    try {
        GameValidateOrders::ValidateOrders(links.GameDetails(), links.LatestStanding(), TeammatesOrders(links),
                                           us->ID(), orders,
                                           {.AllowInProgressOrders = true, .AllowUnderDeployment = true});
    } catch (const ServerException& error) {
        Throw(fmt::format("Mod failed to set orders.  Error={} {}", ToString(error.ErrorType),
                          error.ExtraInfo.value_or("")));
    }
    if (!vm.IsIn(LiveStateKind::BuildingTurn)) {
        Throw("Orders can only be set while a turn is being built");
    }
    vm.BuildingTurn().LoadOrders(orders);
}

std::vector<TerritoryIDType> TerritoriesArg(const LuaValue& value, const MapDetails& map) {
    return mods::ImportFromLua_List<TerritoryIDType>(value, [&](const LuaValue& element) {
        const TerritoryIDType id(mods::ImportFromLua_Int32(element));
        if (!map.Territories.contains(id)) {
            Throw(fmt::format("Territory {} is not on the map", id.GetValue()));
        }
        return id;
    });
}

}  // namespace

namespace {

/// The open games' mods, where their units' pictures are read.
std::vector<LiveMods*>& OpenGames() {
    static std::vector<LiveMods*> games;
    return games;
}

std::optional<Bytes> ReadUnitPicture(const ModImage& image) {
    for (const LiveMods* game : OpenGames()) {
        const LiveVM* vm = game->Root().ActiveVM();
        if (!vm) {
            continue;
        }
        const auto mod = vm->Links.Mods.find(image.ModID);
        if (mod == vm->Links.Mods.end()) {
            continue;
        }
        const std::string name = "SpecialUnitImages/" + image.Filename;
        const ModOtherFiles& files = mod->second.OtherFiles();
        if (const auto file = files.find(name); file != files.end()) {
            return file->second.Contents;
        }
        std::vector<std::string> firstTen;
        for (const auto& [filename, file] : files) {
            if (firstTen.size() == 10) {
                break;
            }
            firstTen.push_back(filename);
        }
        throw std::runtime_error(
            fmt::format("Mod does not contain file {}.  First ten files=\n{}", name, fmt::join(firstTen, "\n")));
    }
    return std::nullopt;
}

}  // namespace

LiveMods::LiveMods(Live& root) : _root(root) {
    OpenGames().push_back(this);
    for (const Mod& mod : Values(root.VM()->Links.Mods)) {
        _scripts.emplace(mod.ID, CreateScript(mod));
        _dialogs.emplace(mod.ID, std::vector<engine::Handle<LiveModDialog>>());
    }
}

LiveMods::~LiveMods() {
    std::erase(OpenGames(), this);
    // The dialogs go with the screen, perhaps after this: they no longer tell it.
    for (auto& [modID, dialogs] : _dialogs) {
        for (const auto& dialog : dialogs) {
            if (dialog) {
                dialog->ForgetOwner();
            }
        }
    }
}

void LiveMods::Install() {
    ArmyNumberTextureCoords::SetModImageReader(ReadUnitPicture);
    InstalledClientModScripts() = [](Live& live) -> std::unique_ptr<ClientModScripts> {
        return std::make_unique<LiveMods>(live);
    };
}

std::shared_ptr<LuaScriptHost> LiveMods::CreateScript(const Mod& mod) {
    const ModIDType modID = mod.ID;
    const ModCodeFiles files = mod.CodeFiles();
    return std::make_shared<LuaScriptHost>(mods::LuaScriptOptions{
        .LinePrinted = [modID](const std::string& line) { LocalHost::ModLogHandler(modID, line); },
        .GetExternalFile = [files](const std::string& filename) { return files.at(filename).Code; },
    });
}

const std::shared_ptr<LuaScriptHost>& LiveMods::GetScript(ModIDType modID) const {
    return _scripts.at(modID);
}

void LiveMods::RegisterMod(const Mod& mod, mods::LuaScript& script, const ModGame* modGameOpt,
                           const GameLinks* linksOpt) {
    ModGlobalData data;
    if (modGameOpt) {
        data.SettingsSerializedOpt = modGameOpt->SettingsSerialized;
    }
    if (linksOpt) {
        const auto& stored = linksOpt->GameDetails().PublicModDataSerialized;
        if (const auto found = stored.find(mod.ID); found != stored.end()) {
            data.PublicGameDataSerializedOpt = found->second;
        }
        if (linksOpt->PlayerModDataOpt) {
            if (const auto found = linksOpt->PlayerModDataOpt->find(mod.ID);
                found != linksOpt->PlayerModDataOpt->end()) {
                data.PlayerGameDataSerializedOpt = found->second;
            }
        }
    }
    RegisterModGlobal(script, std::move(data));
}

LuaValue LiveMods::GameMetatable(StackRef stack, const std::shared_ptr<LuaScriptHost>& script, Live& root,
                                 const Mod& mod) {
    mods::LuaScript& lua = script->Lua();
    const engine::Handle<Live> live(root);
    const std::weak_ptr<LuaScriptHost> weak = script;
    const GameIDType gameID = root.VM()->Links.GameID;
    const ModIDType modID = mod.ID;
    mods::LuaScript* owner = &lua;

    Dictionary<std::string, LuaValue> functions;
    functions.emplace(
        "GetStanding",
        mods::MakeHostFunction<3>([=](const LuaValue& turn, const LuaValue& applied, const LuaValue& callback) {
            LiveVM& vm = RequireLive(live);
            const int turnsPassed = TurnNumberArg(turn, 0, vm.Links.GameDetails().NumberOfTurns);
            const int ordersApplied = mods::ImportFromLua_Int32(applied);
            if (ordersApplied < 0) {
                Throw(fmt::format("Orders applied cannot be negative; saw {}", ordersApplied));
            }
            const LuaFunction function = RequireFunction(callback, "callback");
            vm.PastTurns().LoadAllTurns(true, {}, vm.Bind([=, &vm] {
                // There is no turn after the last one, so its standing takes no orders.
                const std::size_t orders = turnsPassed < vm.Links.GameDetails().NumberOfTurns
                                               ? vm.PastTurns().GetTurn(turnsPassed)->Orders.size()
                                               : 0;
                if (static_cast<std::size_t>(ordersApplied) > orders) {
                    ShowModError(stack,
                                 ScriptError(fmt::format("Orders applied ({}) is more than the {} orders of turn {}",
                                                         ordersApplied, orders, turnsPassed)),
                                 gameID, modID);
                    return;
                }
                const auto standing =
                    std::make_shared<const GameStanding>(vm.PastTurns().GetStanding(turnsPassed, ordersApplied));
                CallBack(weak, stack, gameID, function,
                         [&](mods::LuaScript& lua) { return std::vector<LuaValue>{mods::ModProxyRO(standing, lua)}; });
            }));
        }));
    functions.emplace(
        "GetTurn", mods::MakeHostFunction<2>([=](const LuaValue& turn, const LuaValue& callback) {
            LiveVM& vm = RequireLive(live);
            const int turnNumber = TurnNumberArg(turn, 0, vm.Links.GameDetails().NumberOfTurns - 1);
            const LuaFunction function = RequireFunction(callback, "callback");
            vm.PastTurns().LoadAllTurns(true, {}, vm.Bind([=, &vm] {
                CallBack(weak, stack, gameID, function, [&](mods::LuaScript& lua) {
                    return std::vector<LuaValue>{mods::ModProxyRO(vm.PastTurns().GetTurn(turnNumber), lua)};
                });
            }));
        }));
    functions.emplace(
        "GetDistributionStanding", mods::MakeHostFunction<1>([=](const LuaValue& callback) {
            LiveVM& vm = RequireLive(live);
            const LuaFunction function = RequireFunction(callback, "callback");
            vm.PastTurns().GetDistributionStanding(vm.Bind([=](const std::optional<GameStanding>& standing) {
                CallBack(weak, stack, gameID, function, [&](mods::LuaScript& lua) {
                    return std::vector<LuaValue>{
                        standing ? mods::ModProxyRO(std::make_shared<const GameStanding>(*standing), lua) : LuaValue()};
                });
            }));
        }));
    functions.emplace(
        "SendGameCustomMessage",
        mods::MakeHostFunction<3>([=](const LuaValue& waitText, const LuaValue& payload, const LuaValue& callback) {
            LiveVM& vm = RequireLive(live);
            if (!vm.Links.Us()) {
                Throw("Spectators cannot send game messages");
            }
            const Mod& current = vm.Links.Mods.at(modID);
            const std::string message =
                fmt::format("{} (\"{}\" mod)", mods::ImportFromLua_String(waitText), current.Name);
            std::string payloadText = SerializeModTable("CustomMessage", mods::ModTableFromLua(payload));
            const LuaFunction function = RequireFunction(callback, "callback");
            WaitDialogVM::Start(stack, message, {.MessageForLog = std::string(kCustomMessageWait)});
            SendGameCustomMessage(stack, *live, current, message, std::move(payloadText), function, weak);
        }));
    functions.emplace(
        "CreateDialog", mods::MakeHostFunction<1>([=](const LuaValue& createFn) {
            if (!std::holds_alternative<LuaFunction>(createFn)) {
                Throw("CreateDialog must be passed a function");
            }
            LiveVM& vm = RequireLive(live);
            auto* mods = static_cast<LiveMods*>(live->ModScripts());
            const scriptui::ScriptFunction fn = std::get<scriptui::ScriptFunction>(LuaScriptHost::FromLua(createFn));
            mods->CreateDialog(vm.Links.Mods.at(modID),
                               [fn](ModUI& modUI, const std::vector<scriptui::ScriptValue>& args,
                                    engine::Object& container) { modUI.InvokeClosure(fn, container, args); });
        }));
    functions.emplace("HighlightTerritories", mods::MakeHostFunction<1>([=](const LuaValue& list) {
                          LiveVM& vm = RequireLive(live);
                          vm.MapRender.HighlightTerritories(TerritoriesArg(list, *vm.Links.Map), 0.2f);
                      }));
    functions.emplace("CreateLocatorCircle", mods::MakeHostFunction<2>([=](const LuaValue& x, const LuaValue& y) {
                          RequireLive(live);
                          const PointVM point{mods::ImportFromLua_Single(x), mods::ImportFromLua_Single(y)};
                          if (MapRenderRoot* map = live->Map().RenderRootOpt()) {
                              map->BeginLocatorIndicator(point);
                          }
                      }));

    auto getter = [=, functions = std::move(functions)](const std::string& key) -> LuaValue {
        if (const auto found = functions.find(key); found != functions.end()) {
            return found->second;
        }
        LiveVM& vm = RequireLive(live);
        const GameLinks& links = vm.Links;
        if (key == "Game") {
            return mods::ModProxyRO(std::shared_ptr<const GameZk>(links.SharedGameDetails()), *owner);
        }
        if (key == "Map") {
            return mods::ModProxyRO(links.Map, *owner);
        }
        if (key == "Settings") {
            return mods::ModProxyRO(links.Settings, *owner);
        }
        if (key == "Us") {
            const GamePlayer* us = links.Us();
            return us ? mods::ModProxyRO(std::shared_ptr<const GamePlayer>(links.SharedGameDetails(), us), *owner)
                      : LuaValue();
        }
        if (key == "LatestStanding") {
            return mods::ModProxyRO(std::make_shared<const GameStanding>(links.LatestStanding()), *owner);
        }
        if (key == "Orders") {
            return ExportOrders(*owner, vm);
        }
        Throw("Key " + key + " does not exist on game");
    };
    auto setter = [=](const std::optional<std::string>& key, const LuaValue& value) {
        if (key != "Orders") {
            Throw("Cannot set key " + key.value_or(""));
        }
        ImportOrders(*owner, RequireLive(live), value);
    };
    return lua.LuaMetatable(std::nullopt, std::nullopt, std::move(getter), std::move(setter));
}

void LiveMods::SendGameCustomMessage(StackRef stack, Live& root, const Mod& mod, std::string waitText,
                                     std::string payload, LuaFunction callback, std::weak_ptr<LuaScriptHost> script) {
    CustomMessageWindow& window = RunState<CustomMessageWindow>();
    if (!window.TimerOpt || window.TimerOpt->Elapsed().TotalSeconds() > kCustomMessageWindowSeconds) {
        window.TimerOpt = Stopwatch();
        window.SentRecently = 0;
    } else if (window.SentRecently >= kCustomMessagesPerWindow) {
        LoggingVM::Log("LiveMod", "Sent {} custom messages in last {} seconds. Queuing", window.SentRecently,
                       window.TimerOpt->Elapsed().TotalSeconds());
        TimerVM::Delay("SendGameCustomMessage", kCustomMessageRetryMilliseconds,
                       [stack, live = engine::Handle<Live>(root), mod, waitText = std::move(waitText),
                        payload = std::move(payload), callback = std::move(callback), script = std::move(script)] {
                           // Not bound to the game: the wait must end even when the game has closed meanwhile.
                           if (!live || !live->ActiveVM()) {
                               WaitDialogVM::Stop(stack, std::string(kCustomMessageWait));
                               return;
                           }
                           SendGameCustomMessage(stack, *live, mod, waitText, payload, callback, script);
                       });
        return;
    }
    ++window.SentRecently;
    LiveVM& vm = *root.VM();
    const GameLinks& links = vm.Links;
    const GameIDType gameID = links.GameID;
    SPEMessage::GameCustomMessage(
        links.SinglePlayerGameOpt, SignIn::AuthOpt(), gameID, mod.ID,
        mod.HooksMessage(MessageTypes::GameCustomMessage, links.Settings->TournamentID.has_value()), payload,
        [stack, gameID, live = engine::Handle<Live>(root), callback = std::move(callback),
         script = std::move(script)](Reply<std::optional<std::string>> reply) {
            WaitDialogVM::Stop(stack, std::string(kCustomMessageWait));
            if (reply.Is(ErrorTypes::CannotUseCustomMessagesInArchivedGame)) {
                LoggingVM::Log("LiveMods", "Eating CannotUseCustomMessagesInArchivedGame");
            } else {
                reply.ThrowIfError();
                const ModTable answer = DeserializeModTable(reply.Value.value_or("<Root/>"));
                CallBack(script, stack, gameID, callback,
                         [&](mods::LuaScript&) { return std::vector<LuaValue>{mods::ToLua(answer)}; });
            }
            if (LiveVM* vm = live ? live->ActiveVM() : nullptr) {
                vm->Refresh(RefreshSource::VMEvent, false, true);
            }
        });
}

void LiveMods::ResetCustomMessageWindow() {
    RunState<CustomMessageWindow>() = {};
}

void LiveMods::RunHook(const Mod& mod, ModHook hook, engine::Object* containerOpt) {
    if (hook == ModHook::Client_PresentMenuUI) {
        MenuClicked(mod.ID);
        return;
    }
    LiveVM& vm = *_root.VM();
    const std::shared_ptr<LuaScriptHost>& script = GetScript(mod.ID);
    const std::string name(ToString(hook));
    const auto modGame = vm.Links.Settings->Mods.find(mod.ID);
    const ModGame* modGameOpt = modGame == vm.Links.Settings->Mods.end() ? nullptr : &modGame->second;
    try {
        if (containerOpt) {
            ModUI& modUI = ContainerUI(mod, *containerOpt);
            RegisterMod(mod, script->Lua(), modGameOpt, &vm.Links);
            modUI.Invoke(name, *containerOpt, {LuaScriptHost::Wrap(GameMetatable(_root.Stack(), script, _root, mod))});
            return;
        }
        const std::string filename = FilenameForHook(hook);
        const auto code = mod.CodeFiles().find(filename);
        if (code == mod.CodeFiles().end()) {
            return;
        }
        RegisterMod(mod, script->Lua(), modGameOpt, &vm.Links);
        script->LoadScript(code->second.Code, filename);
        script->Lua().CallFunctionIfExists(
            name, [&] { return std::vector<LuaValue>{GameMetatable(_root.Stack(), script, _root, mod)}; });
    } catch (const std::exception& error) {
        if (!IsModsFault(*script, error)) {
            throw;
        }
        // What fails of a mod's settings shows in the mod's own block of the settings, and the other mods still show.
        if (containerOpt && hook == ModHook::Client_PresentSettingsUI) {
            ShowModSettingsFailed(*containerOpt, mod.Name, error);
            return;
        }
        ShowModError(_root.Stack(), error, vm.Links.GameID, mod.ID);
    }
}

ModUI& LiveMods::ContainerUI(const Mod& mod, engine::Object& container) {
    std::erase_if(_containerUIs, [](const auto& entry) { return !entry.first; });
    auto modUI = std::make_unique<ModUI>(_root.Stack(), GetScript(mod.ID), SourceOf(mod), _root.GenericContainer(),
                                         _root.VM()->Links.GameID);
    return *_containerUIs.emplace_back(engine::Handle<engine::Object>(container), std::move(modUI)).second;
}

bool LiveMods::RunHookInDialog(const Mod& mod, ModHook hook, engine::Object& container,
                               std::function<void()> closeDialog) {
    LiveVM& vm = *_root.VM();
    const std::shared_ptr<LuaScriptHost>& script = GetScript(mod.ID);
    const auto modGame = vm.Links.Settings->Mods.find(mod.ID);
    const ModGame* modGameOpt = modGame == vm.Links.Settings->Mods.end() ? nullptr : &modGame->second;
    try {
        ModUI& modUI = ContainerUI(mod, container);
        RegisterMod(mod, script->Lua(), modGameOpt, &vm.Links);
        // The dialog may already be gone when the script calls this, later, from one of its own buttons.
        auto close = scriptui::MakeNative<0>([closeDialog = std::move(closeDialog)] {
            if (closeDialog) {
                closeDialog();
            }
        });
        modUI.Invoke(std::string(ToString(hook)), container,
                     {LuaScriptHost::Wrap(GameMetatable(_root.Stack(), script, _root, mod)), std::move(close)});
        return true;
    } catch (const std::exception& error) {
        if (!IsModsFault(*script, error)) {
            throw;
        }
        ShowModError(_root.Stack(), error, vm.Links.GameID, mod.ID);
        return false;
    }
}

void LiveMods::MenuClicked(ModIDType modID) {
    if (const auto last = _menuDialogs.find(modID); last != _menuDialogs.end() && last->second) {
        last->second->Close();
    }
    // Read afresh, so that a mod whose files have just changed shows its new menu.
    const Mod& mod = _root.VM()->Links.Mods.at(modID);
    LiveModDialog* dialog =
        CreateDialog(mod, [](ModUI& modUI, const std::vector<scriptui::ScriptValue>& args, engine::Object& container) {
            modUI.Invoke(std::string(ToString(ModHook::Client_PresentMenuUI)), container, args);
        });
    _menuDialogs.insert_or_assign(modID, engine::Handle<LiveModDialog>(dialog));
}

LiveModDialog* LiveMods::CreateDialog(const Mod& mod, const LiveModDialog::Create& create) {
    const ModIDType modID = mod.ID;
    LiveModDialog* dialog = LiveModDialog::Open(
        _root, *this, mod, [this, mod](LiveModDialog& closing) { DialogClosing(closing, mod); }, create);
    if (dialog) {
        _dialogs.at(modID).emplace_back(*dialog);
    }
    return dialog;
}

void LiveMods::DialogClosing(LiveModDialog& dialog, const Mod& mod) {
    std::erase_if(_dialogs.at(mod.ID), [&](const auto& open) { return !open || open.Get() == &dialog; });
}

std::vector<LiveModDialog*> LiveMods::OpenDialogs(ModIDType modID) const {
    std::vector<LiveModDialog*> open;
    for (const auto& dialog : _dialogs.at(modID)) {
        if (dialog && dialog->IsOpenOrOpening()) {
            open.push_back(dialog.Get());
        }
    }
    return open;
}

void LiveMods::RefreshMod(ModIDType modID) {
    const GameLinks& links = _root.VM()->Links;
    const auto mod = links.Mods.find(modID);
    if (mod == links.Mods.end()) {
        return;
    }
    _scripts.insert_or_assign(modID, CreateScript(mod->second));
    // Closing takes each from the list.
    for (LiveModDialog* dialog : OpenDialogs(modID)) {
        dialog->Close();
    }
    _dialogs.at(modID).clear();
}

bool LiveMods::CloseDialogs() {
    bool any = false;
    for (const ModIDType modID : Keys(_dialogs)) {
        for (LiveModDialog* dialog : OpenDialogs(modID)) {
            dialog->Close();
            any = true;
        }
    }
    return any;
}

}  // namespace quorvel
