/*
 * Checks a template against the map, the mods and the player's rights before it is used, and puts
 * settings back to their defaults where needed. CheckFeatureCompliance fetches the map, then
 * GetMods the mods, and CheckFeatureCompliance2 goes through the rows of
 * CreateSettingInfo::AllSettings() with both. The template is shared and changed in place, so the
 * caller sees reverted values in its own object. The outcome arrives through contOpt, which is not
 * called when an error ends the check or the player cancels.
 */
#include <fmt/format.h>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kRevertMessage =
    "This template uses some settings you haven't unlocked yet.  You can still use the template, but the settings "
    "listed below will be reverted to their defaults:\n";

}  // namespace

void CreateVM::GetMods(StackRef stack, const GameSettingsBase& settings, std::function<void(const ModsByID&)> cont,
                       std::string_view waitText) {
    // Without mods there is nothing to ask for: cont runs at once, before GetMods returns, and no
    // wait dialog appears.
    if (settings.Mods.empty()) {
        return cont({});
    }
    std::vector<ModIDType> ids;
    for (const auto& [id, mod] : settings.Mods) {
        ids.push_back(id);
    }
    const auto got = [cont](Reply<std::optional<std::vector<Mod>>> reply) {
        ModsByID mods;
        for (Mod& mod : reply.Require()) {
            // The id is copied out first, since the next line moves the whole mod away.
            const ModIDType id = mod.ID;
            mods[id] = std::make_shared<const Mod>(std::move(mod));
        }
        cont(std::move(mods));
    };
    Message::GetModsByIDAsync(SignIn::AuthOpt(), ids,
                              WaitDialogVM::During(stack, std::string(waitText), "GetModsByID", got));
}

void CreateVM::CheckFeatureCompliance(StackRef stack, std::shared_ptr<GameTemplate> settings, bool isSinglePlayer,
                                      bool promptBeforeReverting, bool templateCustomized, Checked contOpt) {
    WaitDialogVM::Start(stack, "Getting map...", {.MessageForLog = "CheckFeatureCompliance"});
    MapDetailsCacheManager::TryGetMap(
        settings->MapID,
        [=](std::shared_ptr<const MapDetails> map) {
            // Stopped before GetMods, which shows a wait dialog of its own. The lambdas hold
            // settings and map by shared pointer, so both outlive the two requests.
            WaitDialogVM::Stop(stack, "CheckFeatureCompliance");
            GetMods(stack, *settings, [=](const ModsByID& mods) {
                CheckFeatureCompliance2(stack, settings, isSinglePlayer, promptBeforeReverting, templateCustomized,
                                        *map, mods, contOpt);
            });
        },
        [stack](const ServerException& error) {
            WaitDialogVM::Stop(stack, "CheckFeatureComplianceFailure");
            throw error;
        });
}

void CreateVM::CheckFeatureCompliance2(StackRef stack, std::shared_ptr<GameTemplate> settings, bool isSinglePlayer,
                                       bool promptBeforeReverting, bool templateCustomized, const MapDetails& map,
                                       const ModsByID& mods, Checked contOpt) {
    // Permission checks are skipped only for a built-in template that has not been customized. Map
    // is a plain pointer, so args must not be kept beyond this call.
    const CheckComplianceArgs args{
        .IsMultiPlayer = !isSinglePlayer,
        .SkipPermissionChecks = GameTemplate::IsBuiltIn(settings->ID) && !templateCustomized,
        .PlayerOpt = SignIn::CurrentPlayerOpt(),
        .Map = &map,
        .Mods = mods,
    };
    // These pointers are used again when the prompt is answered, so the rows behind AllSettings()
    // must stay in place that long.
    std::vector<const CreateSettingInfo*> failing;
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        try {
            if (row.IsCompliant(*settings, args)) {
                failing.push_back(&row);
            }
        } catch (const ServerException& error) {
            // A scenario that does not fit the map can still go: it is named and reverted like a missing right.
            if (row.ID != "CustomScenario" || !row.RevertToDefault) {
                // An error from another row ends the check here: nothing is reverted and contOpt
                // is not called.
                return StaticHandleCreateGameError(stack, error);
            }
            failing.push_back(&row);
        }
    }
    const auto finish = [contOpt](bool anythingReverted) {
        if (contOpt) {
            contOpt(anythingReverted);
        }
    };
    if (failing.empty()) {
        return finish(false);
    }
    std::string message(kRevertMessage);
    for (const CreateSettingInfo* row : failing) {
        message += "\n" + row->Name;
    }
    const auto revert = [settings, failing, finish] {
        for (const CreateSettingInfo* row : failing) {
            if (row->RevertToDefault) {
                row->RevertToDefault(*settings);
            }
        }
        finish(true);
    };
    if (!promptBeforeReverting) {
        AlertVM::DoPopup(stack, message);
        return revert();
    }
    AlertVM::DoPrompt(stack, message, {"Okay", "Cancel"}, [revert](int button) {
        // Cancel is button 1: the template stays unchanged and contOpt is never called.
        if (button == 0) {
            revert();
        }
    });
}

}  // namespace quorvel
