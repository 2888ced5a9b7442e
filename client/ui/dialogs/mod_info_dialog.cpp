/*
 * Shows one mod's details from the copy it was given, and refreshes its tags from the server.
 * `Build` lays out the rows, then fills them or switches off those with nothing to show. The
 * author's row goes to a hook kept in `RunState` when one is set, and otherwise gets a plain line.
 * The callback handed to `TagsDialog` leads to `RefreshTags`, which asks for the mod again and
 * rewrites the tag row alone.
 */
#include "client/ui/dialogs/mod_info_dialog.hpp"

#include <fmt/format.h>

#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct ModInfoHooks {
    ModInfoDialog::AddProfile AddMiniProfile;
};

// Three sources are tried in order: the details that came with the mod, the signed-in player when
// the IDs match, then a placeholder name. So a mod without author details still shows its own
// author their name.
PlayerInfo2 AuthorOf(const ModInfo& mod) {
    if (mod.CreatedByInfo) {
        return *mod.CreatedByInfo;
    }
    if (const Player* me = SignIn::CurrentPlayerOpt(); me && SignIn::PlayerIDOrNull() == mod.CreatedBy) {
        return me->InfoWithoutClan();
    }
    return PlayerInfo2{.Name = "(unknown author)"};
}

}  // namespace

// Returns a reference into the run's state, so assigning to it installs the hook for dialogs built
// afterwards.
ModInfoDialog::AddProfile& ModInfoDialog::AddMiniProfile() {
    return RunState<ModInfoHooks>().AddMiniProfile;
}

ModInfoDialog::ModInfoDialog(StackRef stack, ModInfo mod, Object& genericContainer)
    : Dialog(stack), _mod(std::move(mod)), _genericContainer(genericContainer) {}

ModInfoDialog& ModInfoDialog::Init(StackRef stack, const ModInfo& mod, Object& genericContainer) {
    // The container goes in twice: first as the parent of the dialog, then as the constructor
    // argument kept for what the dialog itself opens.
    return ShowDialog<ModInfoDialog>(genericContainer, stack, mod, genericContainer);
}

std::string ModInfoDialog::GetCategoryString(const ModInfo& mod) {
    // A missing source link decides this before the category is looked at, so such a mod never
    // shows one.
    if (!mod.GithubLink) {
        return "Local development mod";
    }
    return "Category: " + EnumName(mod.Category);
}

void ModInfoDialog::Build() {
    DialogWindow("Mod", Subheading(ModName, RichTextUtility::Literal(fmt::format("{} ({})", _mod.Name, _mod.ID))),
                 Row().Gap(Theme::kItemGap).As(CreatorContainer), Caption(TrustedLabel), Caption(CategoryLabel),
                 Paragraph(ModDescription), Wrap().Gap(Theme::kItemGap).As(TagsContainer),
                 Actions(SecondaryButton(GithubBtn, "Source code").WithIcon("code"),
                         PrimaryButton("Close", [this] { Close(); })));

    ModDescription->SetText(RichTextUtility::Literal(_mod.DescriptionOpt.value_or("")));
    ModDescription->Owner().SetActive(_mod.DescriptionOpt.has_value());
    TrustedLabel->SetText(_mod.IsTrusted ? "Can be used in tournaments/quickmatch" : "");
    TrustedLabel->Owner().SetActive(_mod.IsTrusted);
    CategoryLabel->SetText(GetCategoryString(_mod));

    const PlayerInfo2 author = AuthorOf(_mod);
    if (const auto& addMiniProfile = AddMiniProfile()) {
        addMiniProfile(Stack(), *CreatorContainer, *_genericContainer, _mod.CreatedBy, author);
    } else {
        Append(*CreatorContainer, {Glyph("person"), Line(RichTextUtility::Literal(author.Name)),
                                   Badge(fmt::format("Level {}", author.Level))});
    }

    if (_mod.GithubLink) {
        Utility::MakeLink(*GithubBtn, Stack(), *_mod.GithubLink);
    } else {
        GithubBtn->SetActive(false);
    }
    TagsDialog::AddTags(Stack(), *TagsContainer, *_genericContainer, _mod.Tags.value_or(std::vector<std::string>()),
                        Tags::ModTag(_mod.ID),
                        "Please select up to three tags that best describe this mod.  Your selections will influence "
                        "the tags that everyone sees.",
                        Bind([this] { RefreshTags(); }));
}

void ModInfoDialog::RefreshTags() {
    const StackRef stack = Stack();
    WaitDialogVM::Start(stack, "Refreshing...");
    // The reply may come after the dialog is gone, so the callback holds a handle to it, and its
    // own copy of the stack to stop the wait dialog with.
    Message::GetModsByIDAsync(
        SignIn::AuthOpt(), {_mod.ID},
        [stack, self = Handle<ModInfoDialog>(*this)](const Reply<std::optional<std::vector<Mod>>>& reply) {
            // Stopped before the error check, since a throw would otherwise leave the wait dialog
            // up.
            WaitDialogVM::Stop(stack, "GetModsByID");
            reply.ThrowIfError();
            ModInfoDialog* dialog = self.Get();
            // One ID was asked for, so a reply with no mod or several leaves the tags as they
            // were.
            if (!dialog || !reply.Value || reply.Value->size() != 1) {
                return;
            }
            const ModInfo fresh = ModInfo::Create(reply.Value->front());
            TagsDialog::RefreshTags(*dialog->TagsContainer, fresh.Tags.value_or(std::vector<std::string>()));
        });
}

}  // namespace quorvel
