#pragma once

#include <functional>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

/// The details of one mod: its author, where it may be used, its category, its description, its source and its tags.
class ModInfoDialog final : public Dialog {
public:
    ModInfoDialog(StackRef stack, ModInfo mod, engine::Object& genericContainer);

    engine::LabelRef ModName;
    engine::ObjectRef CreatorContainer;
    engine::ButtonRef GithubBtn;
    engine::LabelRef ModDescription;
    engine::LabelRef TrustedLabel;
    engine::LabelRef CategoryLabel;
    engine::ObjectRef TagsContainer;

    static ModInfoDialog& Init(StackRef stack, const ModInfo& mod, engine::Object& genericContainer);
    static std::string GetCategoryString(const ModInfo& mod);

    /// Fills the author's row with the player's line, whose card opens in the generic container. Without it the row
    /// shows the author's name and level.
    using AddProfile = std::function<void(StackRef, engine::Object& container, engine::Object& genericContainer,
                                          PlayerIDType player, const PlayerInfo2& info)>;
    static AddProfile& AddMiniProfile();

private:
    void Build() override;
    void RefreshTags();

    ModInfo _mod;
    engine::Handle<engine::Object> _genericContainer;
};

}  // namespace quorvel
