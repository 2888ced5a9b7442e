#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_info.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"

namespace quorvel {

class HorizontalSlidingTabs2;
class KelvMainMenuLevels2;
class KelvPlayer;

/// The Idle main menu's entry on a stack: the bottom of the stack in the Idle app, pushed over the main game
/// otherwise. With `runStartup` its first refresh brings up the Idle mode: the level in progress, or the first level
/// for a newcomer.
class KelvMainMenuSceneInfo final : public SceneInfo {
public:
    /// `isRoot` for the bottom of a stack, which is never popped.
    explicit KelvMainMenuSceneInfo(StackRef stack, bool runStartup = false, bool isRoot = false)
        : SceneInfo(std::move(stack)), _runStartup(runStartup), _isRoot(isRoot) {}

    std::string ToString() const override { return "KelvMainMenuSceneInfo"; }
    bool CanBePopped() const override { return !_isRoot; }

private:
    void LoadScene(Continuation loaded) override;

    bool _runStartup;
    bool _isRoot;
};

/// The entry screen of the Idle mode: the level path, the challenges and the battles, each a page of a pager.
class KelvMainMenu final : public Screen {
public:
    KelvMainMenu(StackRef stack, bool runStartup);

    engine::ButtonRef LevelsBtn, ChallengesBtn, BattlesBtn;
    engine::ObjectRef CloseBtnContainer;
    engine::Handle<HorizontalSlidingTabs2> MainContainer;
    engine::Handle<KelvMainMenuLevels2> Levels;
    engine::ObjectRef Challenges, Battles;
    /// A band under the pages that the arena banner takes while it shows, so that it never covers the end of a page.
    engine::ObjectRef ArenaBannerRoom;
    static constexpr std::string_view kArenaBannerRoom = "ArenaBannerRoom";

    /// The challenges and battles pages, which the online part of the mode makes. Each builds its page on the
    /// object it is handed, and hears when its tab is shown and when the menu refreshes.
    struct Page {
        std::function<void(engine::Object& page, StackRef stack)> Make;
        std::function<void(engine::Object& page, StackRef stack)> Activated;
        std::function<void(engine::Object& page, StackRef stack)> Refresh;
    };
    static Page& ChallengesPage();
    static Page& BattlesPage();
    /// Each second while the menu is open: the arena game that the online part of the mode follows.
    static std::function<void(KelvMainMenu&)>& ArenaTickHook();

    void Refresh();
    void SetActive(engine::Object& contents);
    void RefreshSelected(const engine::Object& contents);
    bool ArenaTick();
    /// Whether a start-up runs for the menu now.
    bool CallingStartup() const { return _callingKelvStartup; }

private:
    void Build() override;
    void SceneActivated(SceneAnimation animation) override;
    engine::Node PageOrNotice(engine::ObjectRef& member, const Page& page, std::string name, std::string explanation);

    bool _runStartup;
    bool _callingKelvStartup = false;
    bool _pendingSignInChange = false;
    /// A change of sign-in is looked at a pass of the main loop after it is told, once whatever came with it is done.
    bool _awaitingSignInChange = false;
    bool _signInChangeSettled = false;
    /// The Idle player of the last refresh, by which a change of sign-in tells a sign-up that kept it from another.
    const KelvPlayer* _playerShown = nullptr;
};

/// The levels page of the Idle main menu: a button to resume each level in progress, the ascend buttons and the
/// level path, in which each level opens a small dialog with its description and Play.
class KelvMainMenuLevels2 final : public engine::View {
public:
    explicit KelvMainMenuLevels2(StackRef stack) : _stack(stack) {}

    engine::ObjectRef ResumeBtnsContainer, TopBtnsContainer, PathContainer, LevelsContainer, HardenedContainer,
        OldAppNotice;
    engine::ButtonRef SuperAscendBtn, AscendBtn, UpdaterBtn;

    void Refresh();
    void AscendClicked();
    void SuperAscendClicked();
    void UpdaterClicked();

    /// The buttons of the levels, by level ID, as the last refresh made them.
    const std::map<int, engine::ButtonRef>& LevelButtons() const { return _levelButtons; }
    /// "Resume Tutorial", or "Resume" and "Resume game 3" for slots whose level is not known.
    static std::string ResumeText(std::optional<KelvLevelIDType> levelID, int index, int entries);
    /// The frame of a level on the path says whether it is in progress, won, open or locked.
    static engine::Color BorderColor(const KelvLevelInfo& level);
    /// What a level's picture is marked with: a level that a win unlocks, and one that only a super ascend opens,
    /// are marked apart.
    enum class Mark { None, Locked, AfterSuperAscend };
    Mark MarkOf(int levelID) const;
    /// Why a locked level does not open, as a click on it says.
    static std::string LockedReason(const KelvLevelInfo& level);

private:
    void Build() override;
    engine::Node LevelItem(const KelvLevelInfo& level);
    void LevelClicked(const KelvLevelInfo& level, engine::Object& item);

    StackRef _stack;
    std::vector<KelvLevelInfo> _levels;
    std::map<int, engine::ButtonRef> _levelButtons;
    std::map<int, engine::ObjectRef> _lockImages;
    std::map<int, engine::ObjectRef> _superAscendImages;
    std::map<int, engine::ObjectRef> _frames;
};

/// A level's description and its Play or Resume button, beside the level on the path.
class KelvLevelOnPathDialog final : public Dialog {
public:
    KelvLevelOnPathDialog(StackRef stack, KelvLevelInfo level) : Dialog(std::move(stack)), _level(std::move(level)) {
        IsModal = false;
    }

    engine::ButtonRef PlayResumeBtn;
    engine::LabelRef NameLabel, DescriptionLabel;

    static std::string LevelDescription(const KelvLevelInfo& level);
    /// The one level dialog of the application closes, if one is open.
    static void CloseLevelDialogIfOpen();
    static engine::Handle<KelvLevelOnPathDialog>& Open();

private:
    void Build() override;

    KelvLevelInfo _level;
};

/// A row for one level: its picture, name, what its next win is worth, and Play. The multi-level power lists these.
class KelvMainMenuRow final : public engine::View {
public:
    KelvMainMenuRow(StackRef stack, KelvLevelInfo level, std::function<void(const KelvLevelInfo&)> selected)
        : _stack(std::move(stack)), _level(std::move(level)), _selected(std::move(selected)) {}

    engine::ImageRef Thumbnail;
    engine::LabelRef NameLabel, APLabel;
    engine::ButtonRef PlayBtn;
    engine::ObjectRef CheckImage;

    void Refresh();

private:
    void Build() override;

    StackRef _stack;
    KelvLevelInfo _level;
    std::function<void(const KelvLevelInfo&)> _selected;
};

}  // namespace quorvel
