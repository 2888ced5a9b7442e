/*
 * Saves the settings being built as a template on the server, checks settings against the rule
 * table, and edits or deletes stored templates. A save is a chain of callbacks: the map is
 * fetched, features are checked, name, owner and category are written onto the settings, and a
 * copy with adjusted invites is sent. The settings object is shared along that chain, and a
 * successful create writes the new ID back into it. The caller's continuation runs from the
 * server's reply, after the list of own templates has been reset.
 */
#include "shared/viewmodels/create/save_template.hpp"

#include <fmt/format.h>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;
using WaitDialogVM::During;

constexpr std::string_view kTooLong =
    "The name or description you entered is too long.  Please shorten it and try again.";

/// The settings being built are what is saved; the copy sent carries the invites as a template keeps them.
void Send(CreateVM& createVM, bool overwriteExisting, Action cont) {
    // The reply callbacks hold their own copies of the stack, the continuation and the settings
    // pointer, because this function's locals are gone once it returns.
    const StackRef stack = createVM.Stack;
    // Sharing ownership keeps this very object alive until the reply, so the new ID lands on the
    // settings that were sent even if the create screen has since switched to others.
    std::shared_ptr<GameTemplate> settings = createVM.BuildingSettings;
    GameTemplate sent = settings->Clone();
    sent.InvitedPlayers = SaveTemplateScreenVM::AdjustPlayersForSaving(settings->InvitedPlayers);
    ErrorHandlerVM::SetMarker1("SaveTemplate.4");
    CreateVM* vm = &createVM;
    if (overwriteExisting) {
        ErrorHandlerVM::SetMarker1("SaveTemplate.5");
        const auto updated = [stack, vm, settings, cont](Reply<> reply) {
            // The two expected failures end in a message and leave cont uncalled. Any other error
            // must throw before FinishSave, or a failed overwrite would be treated as a save.
            if (reply.Is(ErrorTypes::StringTooLong)) {
                DoPopup(stack, std::string(kTooLong));
            } else if (reply.Is(ErrorTypes::GameTemplateKeyNotFound)) {
                DoPopup(stack, "Sorry, the template could not be overwritten since it does not exist anymore.");
            } else {
                reply.ThrowIfError();
                SaveTemplateScreenVM::FinishSave(*vm, *settings);
                cont();
            }
        };
        Message::UpdateTemplateAsync(SignIn::AuthOpt(), sent,
                                     During(stack, "Saving template...", "UpdateTemplate", createVM.Bind(updated)));
    } else {
        ErrorHandlerVM::SetMarker1("SaveTemplate.6");
        const auto created = [stack, vm, settings, cont](Reply<TemplateIDType> reply) {
            if (reply.Is(ErrorTypes::StringTooLong)) {
                DoPopup(stack, std::string(kTooLong));
                return;
            }
            // Kept, so that saving again overwrites this one.
            settings->ID = reply.Require();
            SaveTemplateScreenVM::FinishSave(*vm, *settings);
            cont();
        };
        Message::CreateTemplateAsync(SignIn::AuthOpt(), sent,
                                     During(stack, "Saving template...", "CreateTemplate", createVM.Bind(created)));
    }
    // Reached once the request has been handed over, so this marker says nothing about whether the
    // save succeeded.
    ErrorHandlerVM::SetMarker1("SaveTemplate.end");
}

}  // namespace

namespace SaveTemplateScreenVM {

// The name shown is the one already on the settings, which an overwrite also keeps, since that
// path takes no new name.
std::string OverwriteText(const GameTemplate& settings) {
    // Asked in a prompt, which is rich text.
    return fmt::format("Do you want to overwrite your existing template, \"{}\", or create a new one?",
                       RichTextUtility::Literal(settings.TemplateName));
}

void SaveNewTemplate(CreateVM& createVM, const std::string& name, const std::string& description, Action cont) {
    SaveTemplate(createVM, false, name, description, std::move(cont));
}

// Passing no name or description is fine here: SaveTemplate reads them only for a new template, so
// the ones on the settings are sent again.
void OverwriteTemplate(CreateVM& createVM, Action cont) {
    SaveTemplate(createVM, true, std::nullopt, std::nullopt, std::move(cont));
}

void SaveTemplate(CreateVM& createVM, bool overwriteExisting, const std::optional<std::string>& newNameArg,
                  const std::optional<std::string>& newDesc, Action cont) {
    ErrorHandlerVM::SetMarker1("SaveTemplate.1");
    // The lambdas below capture by copy, which for a reference parameter means copying the object
    // itself. That is wanted for the name and description, which must outlive this call, but the
    // create screen has to be reached through a pointer.
    CreateVM* vm = &createVM;
    // The check starts from GetMap's callback and the save from the check's, which fixes the order
    // of map, check, then send.
    createVM.GetMap(createVM.Bind([=](const std::shared_ptr<const MapDetails>&) {
        CreateVM::CheckFeatureCompliance(vm->Stack, vm->BuildingSettings, vm->IsSinglePlayer(), true, true,
                                         vm->Bind([=](bool) {
                                             // Read only after the check has finished, so that
                                             // anything it changed in the settings is part of what
                                             // is saved. The flag it passes is ignored, and the
                                             // save goes ahead with either value.
                                             GameTemplate& settings = vm->Settings();
                                             if (!overwriteExisting) {
                                                 ErrorHandlerVM::SetMarker1("SaveTemplate.2");
                                                 // Trimmed before the test, so a name of nothing but
                                                 // spaces is refused. Nothing has been written to the
                                                 // settings at that point, and the caller's
                                                 // continuation does not run.
                                                 const std::string name = Trim(newNameArg.value_or(""));
                                                 if (name.empty()) {
                                                     DoPopup(vm->Stack, "Please enter a template name");
                                                     return;
                                                 }
                                                 settings.TemplateName = name;
                                                 settings.TemplateDescription = newDesc.value_or("");
                                             }
                                             ErrorHandlerVM::SetMarker1("SaveTemplate.3");
                                             settings.TemplateOwner = SignIn::PlayerIDOrNull();
                                             // Must come before the category is chosen: the choice
                                             // below has only two outcomes, and a level would fall
                                             // into the multiplayer one, as a tournament does.
                                             Assert::Fatal(vm->Mode != CreateMode::SinglePlayerLevel, "Level");
                                             settings.TemplateCategory = vm->Mode == CreateMode::CustomSinglePlayerGame
                                                                             ? TemplateCategoryType::PlayerOwnedSPE
                                                                             : TemplateCategoryType::PlayerOwnedMP;
                                             Send(*vm, overwriteExisting, cont);
                                         }));
    }));
}

// Called on both success paths just before the caller's continuation, so that the continuation
// runs with the list already reset.
void FinishSave(CreateVM& createVM, const GameTemplate&) {
    createVM.ResetMyTemplates();
}

bool ValidateTemplate(StackRef stack, const MapDetails& map, CreateMode mode, const GameTemplate& settings,
                      const ModsByID& mods) {
    // Tournaments count as multiplayer, while both single-player modes do not. The arguments point
    // at the caller's map, so they must not be kept beyond this call.
    const CheckComplianceArgs args{
        .IsMultiPlayer = mode == CreateMode::MultiPlayer || mode == CreateMode::Tournament,
        .SkipPermissionChecks = settings.AllowWithoutPermission,
        .PlayerOpt = SignIn::CurrentPlayerOpt(),
        .Map = &map,
        .Mods = mods,
    };
    // The rules may tidy what they check; the level is saved as the editor left it.
    GameTemplate checked = settings.Clone();
    // The rules run in table order on the same copy, so a later rule sees what an earlier one
    // tidied. The first failure ends the loop, so at most one problem is shown per call.
    for (const CreateSettingInfo& row : CreateSettingInfo::AllSettings()) {
        try {
            if (const auto violation = row.IsCompliant(checked, args)) {
                // This is not a ServerException, so the handler below does not catch it and it
                // leaves the function. Only failures that a rule throws itself are shown to the
                // player and answered with false.
                throw std::logic_error(fmt::format("ValidateTemplate got {}", ToString(violation->ErrorType)));
            }
        } catch (const ServerException& error) {
            CreateVM::StaticHandleCreateGameError(stack, error);
            return false;
        }
    }
    return true;
}

// With player 7 signed in, invites for "7", a friend's e-mail address and "9" become the
// placeholder and "9". Each invite is copied, so the original list and the other fields of the
// kept invites stay as they were.
std::vector<PlayerInvite> AdjustPlayersForSaving(const std::vector<PlayerInvite>& orig) {
    const std::optional<PlayerIDType> me = SignIn::PlayerIDOrNull();
    const std::string myID = me ? fmt::format("{}", *me) : "";
    const std::string myEmail = me ? SignIn::Email() : "";
    std::vector<PlayerInvite> adjusted;
    for (PlayerInvite invite : orig) {
        // Tested before the e-mail check, so that an owner invited by e-mail keeps a seat as the
        // placeholder instead of being dropped. With nobody signed in, no invite is rewritten.
        if (me && (invite.InviteString == myID || invite.InviteString == myEmail)) {
            invite.InviteString = PlayerInvite::LocalNonSignedInPlayer;
        } else if (PlayerInvite::IsEmailAddress(invite.InviteString)) {
            continue;
        }
        adjusted.push_back(std::move(invite));
    }
    return adjusted;
}

}  // namespace SaveTemplateScreenVM

namespace ChooseTemplateUtility {

// Fetches the stored template, changes its name and description, and sends the whole of it back,
// so its other settings survive the edit.
void EditTemplate(StackRef stack, TemplateIDType templateID, const std::string& newNameArg, const std::string& newDesc,
                  Action success) {
    const std::string name = Trim(newNameArg);
    if (name.empty()) {
        DoPopup(stack, "The name cannot be blank.");
        return;
    }
    // One wait dialog spans both requests, so it is started and stopped by hand. It has to be
    // closed when the fetch fails, and otherwise when the update answers.
    WaitDialogVM::Start(stack, "Updating template...", {.MessageForLog = "UpdateTemplate"});
    const auto updated = [stack, success](Reply<> reply) {
        WaitDialogVM::Stop(stack, "UpdateTemplate");
        if (reply.Is(ErrorTypes::GameTemplateKeyNotFound)) {
            DoPopup(stack, "Sorry, this template cannot be updated since it has been deleted.");
        } else {
            reply.ThrowIfError();
        }
        // Also runs after the message about a deleted template; any other error has thrown before
        // this point.
        success();
    };
    const auto got = [stack, name, newDesc, updated](Reply<std::optional<GameTemplate>> reply) {
        if (reply.Error) {
            WaitDialogVM::Stop(stack, "UpdateTemplate");
            throw *reply.Error;
        }
        GameTemplate& stored = reply.Require();
        stored.TemplateName = name;
        stored.TemplateDescription = newDesc;
        Message::UpdateTemplateAsync(SignIn::AuthOpt(), stored, updated);
    };
    Message::GetTemplateAsync(templateID, false, got);
}

void DeleteTemplate(StackRef stack, TemplateIDType templateID, Action success) {
    AlertVM::DoPrompt(stack, {.Message = "Are you sure you want to delete this template?  This cannot be undone.",
                              .Buttons = {"Yes, delete the template", "Cancel"},
                              .Destructive = 0,
                              .Chosen = [stack, templateID, success](int button) {
                                  // Button 0 is the delete button, matching its place in the list
                                  // and the destructive index. Reordering the buttons means
                                  // changing all three together.
                                  if (button != 0) {
                                      return;
                                  }
                                  const auto deleted = [success](Reply<> reply) {
                                      if (!reply.Is(ErrorTypes::GameTemplateKeyNotFound)) {
                                          reply.ThrowIfError();
                                      }
                                      success();
                                  };
                                  Message::DeleteTemplateAsync(
                                      SignIn::AuthOpt(), templateID,
                                      During(stack, "Deleting template...", "DeleteTemplate", deleted));
                              }});
}

}  // namespace ChooseTemplateUtility
}  // namespace quorvel
