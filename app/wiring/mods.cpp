#include "app/wiring/wiring.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/live/mods/live_mods.hpp"
#include "client/map/view/army_number_atlas.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/shell/vm_shared.hpp"
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/mods/context/mod_context.hpp"

namespace quorvel::Wiring {

void WireMods() {
    LocalHost::Current().CreateModContext = mods::CreateModContext;
    // The mods of an open game run their client hooks in scripts of their own.
    LiveMods::Install();
    Open::ModDevelopment.Fill(ModDevelopmentDialog::Open);
    Open::CloseModDevelopment.Fill(ModDevelopmentDialog::CloseOpen);
    // The server tells of a new version of a mod in development, which takes the place of the one on the device.
    VMShared::ModUpdated().Add([](const Mod& mod) { ModCache::FetchedMod(mod); });
    // Unless the device has that version already, or is uploading the mod itself, whose reply brings it.
    VMShared::ModNews() = ModCache::NewsOfVersion;
    // A new version of a mod in development brings its units' pictures afresh.
    ModCache::ModUpdated().Add(
        [](const std::shared_ptr<const Mod>& mod) { ArmyNumberTextureCoords::ResetCustomSpecialUnitsCache(mod->ID); });
    // A mod's author is shown as players are everywhere, with a card to open.
    ModInfoDialog::AddMiniProfile() = [](StackRef stack, engine::Object& row, engine::Object& genericContainer,
                                         PlayerIDType author, const PlayerInfo2& info) {
        MiniProfile::AddAll(stack, author, &info, row,
                            {.GenericContainerOpt = &genericContainer, .AllowWrapping = true});
    };
    // The interface that a mod builds on this device reports its failures in the mod error dialog.
    ModUIHooksInstalled().ShowModError = [](StackRef stack, const std::optional<std::string>& modName,
                                            const std::exception& error, std::optional<GameIDType> gameID,
                                            std::optional<int> modID) {
        ModErrorDialog::Show(stack, modName, error, gameID, modID ? std::optional(ModIDType(*modID)) : std::nullopt,
                             false);
    };
}

}  // namespace quorvel::Wiring
