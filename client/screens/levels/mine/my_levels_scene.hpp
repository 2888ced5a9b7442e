#pragma once

#include <functional>
#include <optional>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/model/settings/game_template_info.hpp"

namespace quorvel {

class GameTemplate;

/// Asks for the name of a new level, and makes it.
class CreateLevelDialog final : public Dialog {
public:
    CreateLevelDialog(StackRef stack, std::function<void(const GameTemplate&)> success);

    engine::InputFieldRef NameBox;
    engine::ButtonRef SubmitBtn, CancelBtn;

    void SubmitClicked();

private:
    void Build() override;

    std::function<void(const GameTemplate&)> _success;
};

/// One version of one of the player's levels, with the buttons that its state allows.
class MyLevelControlVersion final : public engine::View {
public:
    MyLevelControlVersion(SceneStack& stack, GameTemplateInfo level, bool devVersionExists, Action refresh);

    engine::LabelRef NameAndStateLabel;
    engine::ButtonRef InfoBtn, EditBtn, PublishBtn, DeleteBtn, PlayBtn, RetireBtn, AddDraftBtn;

    void DeleteClicked();
    void RetireClicked();
    void AddDraftClicked();

private:
    void Build() override;

    SceneStack& _stack;
    GameTemplateInfo _level;
    bool _devVersionExists;
    Action _refresh;
};

/// One of the player's levels: its map, and its version with the draft copy of it below, if there is one.
class MyLevelControl final : public engine::View {
public:
    MyLevelControl(SceneStack& stack, GameTemplateInfo level, std::optional<GameTemplateInfo> devLevelOpt,
                   Action refresh);

    engine::ImageRef MapThumbnail;
    engine::ObjectRef VersionsContainer;

private:
    void Build() override;

    SceneStack& _stack;
    GameTemplateInfo _level;
    std::optional<GameTemplateInfo> _devLevelOpt;
    Action _refresh;
};

/// The single-player levels that the player has made, where new levels begin.
class MyLevelsScene final : public Screen {
public:
    explicit MyLevelsScene(StackRef stack);

    engine::ButtonRef CreateBtn;
    engine::ObjectRef LevelsContainer;

    static void Open(StackRef stack);

    void Refresh(std::function<void()> contOpt);
    void CreateLevelClicked();
    /// The rows in the order they show: each level that is no draft copy, with its first draft copy. Retired
    /// copies, and copies whose level is not listed, are left out.
    static std::vector<std::pair<GameTemplateInfo, std::optional<GameTemplateInfo>>> Arrange(
        const std::vector<GameTemplateInfo>& levels);

private:
    void Build() override;
    void SceneActivated(SceneAnimation) override;

    bool _firstActivation = true;
};

}  // namespace quorvel
