#include "client/idle/menu/kelv_main_menu.hpp"

#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"
#include "client/idle/dialogs/update_all/kelv_update_all_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kKelvMainMenuArea = "KelvMainMenuLevels2";
constexpr float kLevelTileWidth = 132;
constexpr float kFrameWidth = 3;
/// The frames of the path tell a level's state at a glance, in the colours that players of the mode know.
constexpr Color kInProgressColor = Theme::kPathInProgress;
constexpr Color kWonColor = Theme::kPrize;
constexpr Color kOpenColor = Theme::kPathOpen;
constexpr Color kHardenedColor = Theme::kPathBarred;
constexpr Color kLockedColor = Theme::kIdlePathLocked;

struct MenuState {
    KelvMainMenu::Page Challenges;
    KelvMainMenu::Page Battles;
    std::function<void(KelvMainMenu&)> ArenaTick;
    Handle<KelvLevelOnPathDialog> OpenDialog;
};

MenuState& State() {
    return RunState<MenuState>();
}

bool InProgress(KelvLevelIDType id) {
    return std::ranges::any_of(KelvLocalStoragePersistence::PresentIndexes(),
                               [&](const auto& entry) { return entry.LevelID == id; });
}

struct HardenedRow {
    int ID;
    const char* RewardName;
    bool (KelvPlayer::*Flag)() const;
    const char* Advice;
};

constexpr std::array<HardenedRow, 11> kHardened = {{
    {10005, "Superpowers", &KelvPlayer::Superpowers, "have at least unlocked phase 2 advancements"},
    {10008, "Seeing Circles", &KelvPlayer::DraftIndicator2, "are mid-way through phase 2 advancements"},
    {10010, "Couch Potato", &KelvPlayer::AdWatch10, "are mid-way through phase 2 advancements"},
    {10012, "The Legend", &KelvPlayer::LegendaryTriple, "are deep into phase 2 advancements"},
    {10015, "Rock Candy", &KelvPlayer::MineDoubler, "have at least unlocked phase 3 advancements"},
    {10020, "Super Armies", &KelvPlayer::Supercamp10, "have at least started upgrading phase 3 advancements"},
    {10022, "4th Boy", &KelvPlayer::Artifact4, "are mid-way through phase 3 advancements"},
    {10025, "Gladiator", &KelvPlayer::Arena20, "are mid-way through phase 3 advancements"},
    {10028, "Molification", &KelvPlayer::Dig10, "are deep into phase 3 advancements"},
    {10030, "Protection", &KelvPlayer::BattleProtection10, "have at least unlocked phase 4 advancements"},
    {10032, "Updater", &KelvPlayer::UpdateAllBtn, "have at least unlocked phase 4 advancements"},
}};

}  // namespace

// The entry.

void KelvMainMenuSceneInfo::LoadScene(Continuation loaded) {
    loaded(MakeScreen<KelvMainMenu>(Stack, _runStartup).GetScene());
}

namespace {

bool MenuOnTop(const KelvMainMenu& menu) {
    const auto& entries = menu.Stack().Entries();
    if (entries.empty()) {
        return false;
    }
    const ScenePtr& scene = entries.back()->SceneOpt();
    return scene && scene->CanvasRoot && scene->CanvasRoot->Get<KelvMainMenu>() == &menu;
}

/// A new player's first level opens over the menu once it has loaded. Until then the menu is covered, so that the
/// level is the first screen they see and the menu only the one beneath it, there when the level closes. A level that
/// cannot be had ends its start too, and the menu shows beneath the error.
class KelvStartingCover final : public Component {
public:
    explicit KelvStartingCover(KelvMainMenu& menu) : _menu(menu) {}

private:
    void Update() override {
        if (!_menu) {
            return;
        }
        const bool waiting = _menu->CallingStartup() || KelvUtility::LevelStarting();
        if (MenuOnTop(*_menu) && !waiting) {
            Owner().Destroy();
        }
    }

    Handle<KelvMainMenu> _menu;
};

}  // namespace

// The menu.

KelvMainMenu::KelvMainMenu(StackRef stack, bool runStartup)
    : Screen(std::move(stack), "Idle Main Menu"), _runStartup(runStartup) {}

KelvMainMenu::Page& KelvMainMenu::ChallengesPage() {
    return State().Challenges;
}

std::function<void(KelvMainMenu&)>& KelvMainMenu::ArenaTickHook() {
    return State().ArenaTick;
}

KelvMainMenu::Page& KelvMainMenu::BattlesPage() {
    return State().Battles;
}

Node KelvMainMenu::PageOrNotice(ObjectRef& member, const Page& page, std::string name, std::string explanation) {
    Node made = Blank(name).Stretched().As(member);
    if (page.Make) {
        page.Make(made.Get(), Stack());
    } else {
        Append(made,
               {Column(EmptyState("cloud_off", name + " are not available yet", std::move(explanation))).Stretched()});
    }
    return made;
}

void KelvMainMenu::Build() {
    FixedPage("Quorvel Idle", CloseBtn, HeaderTools(TopRightControlPlaceholder()),
              Subheader(TabRow({TabButton(LevelsBtn, "Levels"), TabButton(ChallengesBtn, "Challenges"),
                                TabButton(BattlesBtn, "Battles")})),
              Blank("MainContainer").GrowHeight().Clipped().With<HorizontalSlidingTabs2>().As(MainContainer).Get(),
              Blank(std::string(kArenaBannerRoom)).Hidden().As(ArenaBannerRoom));
    Object& pager = MainContainer->Owner();
    Embed(Levels, Stack()).Stretched().AddTo(pager);
    PageOrNotice(Challenges, State().Challenges, "Challenges",
                 "Challenges against computer opponents come with the online part of the mode.")
        .AddTo(pager);
    PageOrNotice(Battles, State().Battles, "Battles",
                 "Timed battles between Idle players come with the online part of the mode.")
        .AddTo(pager);
    LevelsBtn->Clicked.Add(*this, [this] { SetActive(Levels->Owner()); });
    ChallengesBtn->Clicked.Add(*this, [this] { SetActive(*Challenges); });
    BattlesBtn->Clicked.Add(*this, [this] { SetActive(*Battles); });
    MainContainer->Init(0);
    RefreshSelected(Levels->Owner());
    App().SignInChanged.Add(*this, [this](bool) { _pendingSignInChange = true; });
    PmqExtenz::StartInterval(*this, 1, [this] { return ArenaTick(); });
    if (App().Profile.IsKelv) {
        CloseBtn->Owner().SetActive(false);
    }
    if (_runStartup && !KelvPlayerVM::Exists()) {
        Blank("StartingCover").Stretched().Background(Theme::kBackground).AddTo(Owner()).Add<KelvStartingCover>(*this);
    }
    if (_runStartup) {
        _callingKelvStartup = true;
        KelvMain::KelvStartup(Stack(), Bind([this] {
                                  _callingKelvStartup = false;
                                  Refresh();
                              }));
    }
    Refresh();
}

void KelvMainMenu::Refresh() {
    if (_pendingSignInChange && !_callingKelvStartup && !_signInChangeSettled) {
        // A sign-up tells of the new account before it moves what was played signed out into it: until then the
        // account has no progress here, and a start-up would begin a new player over the one on its way.
        if (!_awaitingSignInChange) {
            _awaitingSignInChange = true;
            TimerVM::Delay("KelvMainMenu.SignInChange", 0, Bind([this] {
                               _awaitingSignInChange = false;
                               _signInChangeSettled = true;
                               Refresh();
                               _signInChangeSettled = false;
                           }));
        }
        return;
    }
    // A sign-up takes the player and the levels on with it: starting up again would only open the level just left.
    if (_pendingSignInChange && _playerShown && KelvPlayerVM::HeldForThisSignIn() == _playerShown) {
        _pendingSignInChange = false;
    }
    if (!_callingKelvStartup && (_pendingSignInChange || !KelvPlayerVM::Exists())) {
        _callingKelvStartup = true;
        _pendingSignInChange = false;
        KelvMain::KelvStartup(Stack(), Bind([this] {
                                  _callingKelvStartup = false;
                                  Refresh();
                              }));
        return;
    }
    if (KelvPlayerVM::Exists()) {
        _playerShown = &KelvPlayerVM::Current();
        KelvDamagedFiles::Tell(Stack());
        Levels->Refresh();
        if (State().Challenges.Refresh) {
            State().Challenges.Refresh(*Challenges, Stack());
        }
    }
}

void KelvMainMenu::SetActive(Object& contents) {
    if (!KelvPlayerVM::Exists()) {
        return;
    }
    MainContainer->SetChild(contents, true);
    RefreshSelected(contents);
    if (&contents == Challenges.Get() && State().Challenges.Activated) {
        State().Challenges.Activated(contents, Stack());
    } else if (&contents == Battles.Get() && State().Battles.Activated) {
        State().Battles.Activated(contents, Stack());
    }
}

void KelvMainMenu::RefreshSelected(const Object& contents) {
    LevelsBtn->SetSelected(&contents == &Levels->Owner());
    ChallengesBtn->SetSelected(&contents == Challenges.Get());
    BattlesBtn->SetSelected(&contents == Battles.Get());
}

bool KelvMainMenu::ArenaTick() {
    if (const auto& tick = State().ArenaTick) {
        tick(*this);
    }
    return true;
}

void KelvMainMenu::SceneActivated(SceneAnimation animation) {
    if (animation == SceneAnimation::FromLeft) {
        Refresh();
    }
}

// The levels page.

std::string KelvMainMenuLevels2::ResumeText(std::optional<KelvLevelIDType> levelID, int index, int entries) {
    if (levelID) {
        if (const KelvLevelInfo* level = KelvLevelInfo::TryGetLevelByID(*levelID)) {
            return "Resume " + level->Name;
        }
    }
    return entries == 1 ? "Resume" : "Resume game " + std::to_string(index + 1);
}

Color KelvMainMenuLevels2::BorderColor(const KelvLevelInfo& level) {
    const KelvPlayer& player = KelvPlayerVM::Current();
    const auto record = player.Levels.find(level.ID);
    if (InProgress(level.ID)) {
        return kInProgressColor;
    }
    if (record != player.Levels.end() && record->second.TimesWon > 0) {
        return kWonColor;
    }
    if (player.IsLevelUnLocked(level.ID)) {
        return KelvLevelInfo::IsPath(level.ID) ? kOpenColor : kHardenedColor;
    }
    return kLockedColor;
}

void KelvMainMenuLevels2::Build() {
    _levels = KelvLevelInfo::List(true);
    Content(
        Scroll(Column(Wrap().Gap(Theme::kItemGap).Named("ResumeButtons").As(ResumeBtnsContainer),
                      Row(SecondaryButton(AscendBtn, "Ascend").WithIcon("north").Hidden(),
                          SecondaryButton(SuperAscendBtn, "Super ascend").WithIcon("keyboard_double_arrow_up").Hidden(),
                          SecondaryButton(UpdaterBtn, "Update all").WithIcon("update").Hidden())
                          .Gap(Theme::kItemGap)
                          .As(TopBtnsContainer),
                      Paragraph("Please update the app").Centered().Hidden().As(OldAppNotice),
                      Column(Section("Level path", Grid(kLevelTileWidth).Named("LevelsContainer").As(LevelsContainer)),
                             Section("Hardened levels",
                                     Grid(kLevelTileWidth).Named("HardenedContainer").As(HardenedContainer)))
                          .Gap(Theme::kSectionGap)
                          .As(PathContainer))
                   .Gap(Theme::kGroupGap)
                   .Padding(Theme::kPageMargin))
            .Stretched());
    for (const KelvLevelInfo& level : _levels) {
        Append(Node(KelvLevelInfo::IsPath(level.ID) ? *LevelsContainer : *HardenedContainer), {LevelItem(level)});
    }
    AscendBtn->Clicked.Add(*this, [this] { AscendClicked(); });
    SuperAscendBtn->Clicked.Add(*this, [this] { SuperAscendClicked(); });
    UpdaterBtn->Clicked.Add(*this, [this] { UpdaterClicked(); });
}

Node KelvMainMenuLevels2::LevelItem(const KelvLevelInfo& level) {
    ImageRef thumbnail;
    ObjectRef lock;
    ObjectRef superAscend;
    ButtonRef button;
    const int id = level.ID.GetValue();
    const auto mark = [](const char* icon, std::string_view caption, ObjectRef& into) {
        Node row = Row(Glyph(icon, Theme::kLeadIconSize).Tint(Theme::kStrongText))
                       .Gap(Theme::kTightGap)
                       .Padding(Theme::kTightGap)
                       .Background(Theme::kScrim)
                       .Radius(Theme::kPillRadius)
                       .Pinned({0.5f, 0.5f})
                       .Hug()
                       .Hidden();
        if (!caption.empty()) {
            Append(row, {Caption(std::string(caption)).Tint(Theme::kStrongText)});
        }
        return row.As(into);
    };
    Node item = Column(Overlay(Picture(thumbnail).Aspect(Theme::kThumbnailAspect), mark("lock", "", lock),
                               mark("keyboard_double_arrow_up", "Super ascend", superAscend)),
                       Paragraph(level.Name).FontSize(Theme::kCaptionType.Size).Centered())
                    .Gap(Theme::kTightGap)
                    .Padding(Theme::kTightGap)
                    .Border(kLockedColor, kFrameWidth)
                    .Radius(Theme::kControlRadius)
                    .Clickable(button)
                    .Named("Level_" + std::to_string(id));
    ShowFogMapImage(*thumbnail, level.MapID, level.MapRevision);
    _levelButtons[id] = button;
    _lockImages[id] = lock;
    _superAscendImages[id] = superAscend;
    _frames[id] = item.Get();
    button->Clicked.Add(*this, [this, level, object = ObjectRef(item.Get())] {
        if (object) {
            LevelClicked(level, *object);
        }
    });
    return item;
}

void KelvMainMenuLevels2::Refresh() {
    const KelvPlayer& player = KelvPlayerVM::Current();
    UpdaterBtn->Owner().SetActive(player.UpdateAllBtn());
    const bool oldApp = KelvMain::IsOldApp();
    OldAppNotice->SetActive(oldApp);
    PathContainer->SetActive(!oldApp);
    SuperAscendBtn->Owner().SetActive(!oldApp && player.CanSuperAscend());
    AscendBtn->Owner().SetActive(!oldApp && player.BeatenLastLevel());
    // A row with nothing in it would still take its gaps, and leave a hole above the path.
    TopBtnsContainer->SetActive(UpdaterBtn->Owner().IsActiveSelf() || SuperAscendBtn->Owner().IsActiveSelf() ||
                                AscendBtn->Owner().IsActiveSelf());
    const auto& present = KelvLocalStoragePersistence::PresentIndexes();
    ResumeBtnsContainer->SetActive(!oldApp && !present.empty());
    if (oldApp) {
        return;
    }
    for (Object* child : ResumeBtnsContainer->Children()) {
        child->Destroy();
    }
    for (const auto& entry : present) {
        ButtonRef resume;
        Append(Node(*ResumeBtnsContainer),
               {PrimaryButton(resume, ResumeText(entry.LevelID, entry.Index, static_cast<int>(present.size())))
                    .WithIcon("play_arrow")
                    .Named("Resume_" + std::to_string(entry.Index))});
        resume->Clicked.Add(*this, [stack = _stack, index = entry.Index] {
            StackOf(stack).Push(std::make_shared<KelvSessionSceneInfo>(stack, nullptr, index));
            KelvLevelOnPathDialog::CloseLevelDialogIfOpen();
        });
    }
    for (const KelvLevelInfo& level : _levels) {
        const int id = level.ID.GetValue();
        const bool unlocked = player.IsLevelUnLocked(level.ID);
        const bool awaitsSuperAscend = !unlocked && level.SuperAscendOnly && !player.HasSuperAscended();
        _lockImages[id]->SetActive(!unlocked && !awaitsSuperAscend);
        _superAscendImages[id]->SetActive(awaitsSuperAscend);
        Node(*_frames[id]).Border(BorderColor(level), kFrameWidth);
    }
}

void KelvMainMenuLevels2::LevelClicked(const KelvLevelInfo& level, Object& item) {
    const KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    Assert::Fatal(player != nullptr, "No KelvPlayer");
    if (player->IsLevelUnLocked(level.ID)) {
        KelvLevelOnPathDialog::CloseLevelDialogIfOpen();
        KelvLevelOnPathDialog& dialog = ShowDialog<KelvLevelOnPathDialog>(GenericContainerOf(_stack), _stack, level);
        const Rect at = item.RectTransform().ScreenRect();
        // Beneath the level, so that the player still sees which one it describes.
        dialog.PlaceAt({at.X + at.Width / 2, at.Y - Theme::kItemGap}, {0.5f, 1});
        KelvLevelOnPathDialog::Open() = dialog;
    } else {
        AlertVM::DoPopup(_stack, LockedReason(level), 20);
    }
}

KelvMainMenuLevels2::Mark KelvMainMenuLevels2::MarkOf(int levelID) const {
    const auto shown = [](const std::map<int, ObjectRef>& marks, int id) {
        const auto found = marks.find(id);
        return found != marks.end() && found->second && found->second->IsActiveSelf();
    };
    return shown(_superAscendImages, levelID) ? Mark::AfterSuperAscend
           : shown(_lockImages, levelID)      ? Mark::Locked
                                              : Mark::None;
}

std::string KelvMainMenuLevels2::LockedReason(const KelvLevelInfo& level) {
    if (level.SuperAscendOnly && !KelvPlayerVM::Current().HasSuperAscended()) {
        return "This level is only accessible after you super ascend";
    }
    const std::optional<KelvLevelIDType> previous = KelvLevelInfo::PreviousLevelID(level.ID);
    const KelvLevelInfo* before = previous ? KelvLevelInfo::TryGetLevelByID(*previous) : nullptr;
    return before ? "Win " + before->Name + " to unlock this level" : "This level is locked";
}

void KelvMainMenuLevels2::AscendClicked() {
    KelvPlayerVM::PromptForAscend(_stack, Bind([this] { Refresh(); }), std::nullopt);
}

void KelvMainMenuLevels2::SuperAscendClicked() {
    ShowDialog<SuperAscendDialog>(GenericContainerOf(_stack), _stack, Bind([this] { Refresh(); }));
}

void KelvMainMenuLevels2::UpdaterClicked() {
    ShowDialog<KelvUpdateAllDialog>(GenericContainerOf(_stack), _stack);
}

// The level dialog.

Handle<KelvLevelOnPathDialog>& KelvLevelOnPathDialog::Open() {
    return State().OpenDialog;
}

void KelvLevelOnPathDialog::CloseLevelDialogIfOpen() {
    if (Handle<KelvLevelOnPathDialog>& open = Open()) {
        open->CloseDialog();
        open = {};
    }
}

std::string KelvLevelOnPathDialog::LevelDescription(const KelvLevelInfo& level) {
    const KelvPlayer& player = KelvPlayerVM::Current();
    std::vector<std::string> lines;
    const double winAP = player.APForNextWin(level, true);
    if (KelvLevelInfo::IsPath(level.ID)) {
        const auto& rewards = KelvLevelInfo::LevelOreReward();
        if (const auto found = rewards.find(level.ID); found != rewards.end()) {
            const auto& [days, ore] = found->second;
            lines.push_back((player.HasReward(KelvLevelInfo::LevelOreRewardString(ore)) ? "You earned " : "Gain ") +
                            std::string("30% to ") + KelvResource::Get(ore).Name +
                            " production by defeating this level in less than " +
                            SharedUtility::TurnForFriendlyString(TimeSpan::FromDays(days)) + "!");
        }
    } else {
        const auto row =
            std::ranges::find_if(kHardened, [&](const HardenedRow& r) { return r.ID == level.ID.GetValue(); });
        if (row == kHardened.end()) {
            throw std::runtime_error("Level " + level.ID.ToString());
        }
        lines.push_back(std::string("Hardened levels have special rewards but are also more difficult than normal "
                                    "levels.  For this level, it is recommended you ") +
                        row->Advice + " before attempting it.\nReward: " + row->RewardName +
                        ((player.*(row->Flag))() ? " (already earned)" : ""));
    }
    if (const auto record = player.Levels.find(level.ID);
        record != player.Levels.end() && record->second.FastestWinByTime) {
        lines.push_back("Your best time is " +
                        SharedUtility::TurnForFriendlyString(record->second.FastestWinByTimeSpan()));
    }
    lines.push_back("Next victory is worth " + ZkUtility::FormatFloat(winAP, 2) + " AP");
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

void KelvLevelOnPathDialog::Build() {
    const KelvPlayer& player = KelvPlayerVM::Current();
    const bool unlocked = player.IsLevelUnLocked(_level.ID);
    const bool inProgress = InProgress(_level.ID);
    const std::string play = inProgress ? "Resume" : unlocked ? "Play" : "(locked)";
    DialogWindow(_level.Name, Paragraph(DescriptionLabel, LevelDescription(_level)),
                 Actions(PrimaryButton(PlayResumeBtn, play).Disabled(!unlocked)))
        .Width(Theme::kCompactDialogWidth);
    PlayResumeBtn->Clicked.Add(*this, [this, unlocked] {
        StackRef stack = Stack();
        const KelvLevelInfo level = _level;
        CloseDialog();
        if (unlocked) {
            KelvUtility::StartLevel(stack, level, true);
        }
        CloseLevelDialogIfOpen();
    });
}

// The level row.

void KelvMainMenuRow::Build() {
    Content(Row(Picture(Thumbnail).Size(Theme::kThumbnailWidth, Theme::kThumbnailWidth / Theme::kThumbnailAspect),
                Column(Line(NameLabel, _level.Name), Caption(APLabel, "")).Grow(),
                Glyph("check_circle").Tint(Theme::kPrize).Hidden().As(CheckImage), PrimaryButton(PlayBtn, "Play"))
                .Gap(Theme::kItemGap));
    ShowFogMapImage(*Thumbnail, _level.MapID, _level.MapRevision);
    PlayBtn->Clicked.Add(*this, [this] {
        if (_selected) {
            _selected(_level);
        }
    });
    if (KelvPlayerVM::Exists()) {
        Refresh();
    }
}

void KelvMainMenuRow::Refresh() {
    const KelvPlayer& player = KelvPlayerVM::Current();
    const bool unlocked = player.IsLevelUnLocked(_level.ID);
    Owner().SetActive(unlocked);
    PlayBtn->SetInteractable(unlocked);
    PlayBtn->SetText(unlocked ? "Play" : "(locked)");
    std::string ap = "Worth " + ZkUtility::FormatFloat(player.APForNextWin(_level, false), 2) + " AP";
    const auto record = player.Levels.find(_level.ID);
    if (record != player.Levels.end() && record->second.APCannibalized > 0) {
        ap += " (" + ZkUtility::FormatFloat(record->second.APCannibalized, 2) + " already redeemed)";
    }
    APLabel->SetText(ap);
    CheckImage->SetActive(record != player.Levels.end() && record->second.TimesWon > 0);
}

}  // namespace quorvel
