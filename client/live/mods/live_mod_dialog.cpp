#include "client/live/mods/live_mod_dialog.hpp"

#include <algorithm>

#include "client/live/live_screen.hpp"
#include "client/live/mods/live_mods.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/mods/script_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/layout/layout_element.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/mods/proxies/settings_proxies.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A mod's dialog that has added nothing yet still reads as a dialog, not as a bare title.
constexpr float kEmptyModHeight = 48;

}  // namespace
using scriptui::ScriptValue;

LiveModDialog::LiveModDialog(StackRef stack, Mod mod) : Dialog(stack), _mod(std::move(mod)) {
    // Mods ask the player to pick territories on the map while their dialog is open.
    IsModal = false;
}

LiveModDialog::~LiveModDialog() = default;

void LiveModDialog::Build() {
    DialogWindow("", Column().Gap(Theme::kItemGap).As(ModContainer).MinHeight(kEmptyModHeight).Named("ModContainer"))
        .Named("LiveModDialog");
    // The title is the mod's name, as the mod's author wrote it.
    HeaderText = Owner().GetInChildren<Label>();
    HeaderText->SetText(RichTextUtility::Literal("Mod: " + _mod.Name));
    CloseBtn->Clicked.Add([this] { Close(); });
}

LiveModDialog* LiveModDialog::Open(Live& root, LiveMods& mods, const Mod& mod, Closing closing, const Create& create) {
    const StackRef stack = root.Stack();
    const GameLinks& links = root.VM()->Links;
    LiveModDialog& dialog = MakeDialog<LiveModDialog>(root.GenericContainer(), stack, mod);
    dialog._closing = std::move(closing);
    const Handle<LiveModDialog> handle(dialog);

    std::vector<ScriptValue> args{
        scriptui::MakeNative<2>([handle](const ScriptValue& width, const ScriptValue& height) {
            if (handle) {
                handle->SetMaxSize(width, height);
            }
        }),
        scriptui::MakeNative<2>([handle](const ScriptValue& horizontal, const ScriptValue& vertical) {
            if (handle) {
                handle->SetScrollable(horizontal, vertical);
            }
        }),
    };
    const std::shared_ptr<LuaScriptHost>& script = mods.GetScript(mod.ID);
    ModUISource source{.Name = mod.Name, .ID = mod.ID.GetValue()};
    for (const auto& [name, file] : mod.CodeFiles()) {
        source.CodeFiles.emplace(name, file.Code);
    }
    // A mod that the settings do not know is not the game's.
    const ModGame& modGame = links.Settings->Mods.at(mod.ID);
    dialog._modUI = std::make_unique<ModUI>(
        stack, script, std::move(source), root.GenericContainer(), links.GameID,
        ScriptUILiveGame{
            .InterceptNextTerritoryClick =
                [live = Handle<Live>(root), weak = std::weak_ptr(script)](ScriptUILiveGame::Intercept intercept) {
                    if (live) {
                        live->InterceptNextTerritoryClick([weak, map = live->VM()->Links.Map,
                                                           intercept](const TerritoryDetails* territory) {
                            const auto script = weak.lock();
                            return script &&
                                   intercept(territory ? ScriptValue(LuaScriptHost::Wrap(mods::ModProxyRO(
                                                             std::shared_ptr<const TerritoryDetails>(map, territory),
                                                             script->Lua())))
                                                       : ScriptValue());
                        });
                    }
                },
            .InterceptNextBonusLinkClick =
                [live = Handle<Live>(root), weak = std::weak_ptr(script)](ScriptUILiveGame::Intercept intercept) {
                    if (live) {
                        live->InterceptNextBonusLinkClick([weak, map = live->VM()->Links.Map,
                                                           intercept](const BonusDetails* bonus) {
                            const auto script = weak.lock();
                            return script &&
                                   intercept(bonus
                                                 ? ScriptValue(LuaScriptHost::Wrap(mods::ModProxyRO(
                                                       std::shared_ptr<const BonusDetails>(map, bonus), script->Lua())))
                                                 : ScriptValue());
                        });
                    }
                }});
    LiveMods::RegisterMod(mod, script->Lua(), &modGame, &links);
    args.push_back(LuaScriptHost::Wrap(LiveMods::GameMetatable(stack, script, root, mod)));
    args.push_back(scriptui::MakeNative<0>([handle] {
        if (!handle) {
            return;
        }
        if (handle->_creating) {
            handle->_closedDuringCreation = true;
        } else {
            handle->Close();
        }
    }));

    dialog._creating = true;
    try {
        create(*dialog._modUI, args, *dialog.ModContainer);
    } catch (const std::exception& error) {
        if (!script->IsInterpreterError(error) && !dynamic_cast<const mods::ScriptTimeoutError*>(&error)) {
            throw;
        }
        dialog._closing = nullptr;
        if (const auto& show = ModUIHooksInstalled().ShowModError) {
            show(stack, std::nullopt, error, links.GameID, mod.ID.GetValue());
        } else {
            AlertVM::DoPopup(stack, error.what());
        }
        dialog.Owner().Destroy();
        return nullptr;
    }
    dialog._creating = false;
    if (!handle) {
        return nullptr;
    }
    dialog.StartDialog();
    if (dialog._closedDuringCreation) {
        dialog.Close();
    }
    return &dialog;
}

void LiveModDialog::Close() {
    TellClosing();
    CloseDialog();
}

void LiveModDialog::TellClosing() {
    if (const Closing closing = std::exchange(_closing, nullptr)) {
        closing(*this);
    }
}

void LiveModDialog::OnDestroy() {
    TellClosing();
    Dialog::OnDestroy();
}

void LiveModDialog::SetMaxSize(const ScriptValue& width, const ScriptValue& height) {
    if (scriptui::IsNil(width) && scriptui::IsNil(height)) {
        return;
    }
    LayoutElement& layout = Owner().GetOrAdd<LayoutElement>();
    layout.SetPreferred(kHorizontal, std::max(ScriptUI::ShownSize(width, "The width of a window"), kMinWidth));
    if (!scriptui::IsNil(height)) {
        layout.SetPreferred(kVertical, ScriptUI::ShownSize(height, "The height of a window"));
    }
}

void LiveModDialog::SetScrollable(const ScriptValue& horizontal, const ScriptValue& vertical) {
    if (scriptui::IsNil(horizontal) && scriptui::IsNil(vertical)) {
        return;
    }
    ScrollView* scroll = Owner().GetInChildren<ScrollView>();
    if (!scroll) {
        return;
    }
    scroll->SetScrolls(kHorizontal, scriptui::Import::Boolean(horizontal));
    if (!scriptui::IsNil(vertical)) {
        scroll->SetScrolls(kVertical, scriptui::Import::Boolean(vertical));
    }
}

}  // namespace quorvel
