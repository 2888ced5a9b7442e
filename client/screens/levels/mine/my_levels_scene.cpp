/*
 * Shows the single-player levels that the player has made and carries out what they ask of them.
 * The scene fetches the whole list from the server, pairs each level with its draft copy, and
 * builds a row of one or two version controls from the pair. Rows are not updated in place: they
 * receive a callback that fetches the list again and rebuilds it, and pass it on to the actions
 * that change a level. The scene also fetches again after a level is created and when the player
 * returns to it.
 */
#include "client/screens/levels/mine/my_levels_scene.hpp"

#include <map>

#include "client/platform/openers/games.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A level's state stands greyed under its name.
constexpr Color kStateColor = Theme::kStateText;

}  // namespace

CreateLevelDialog::CreateLevelDialog(StackRef stack, std::function<void(const GameTemplate&)> success)
    : Dialog(stack), _success(std::move(success)) {}

void CreateLevelDialog::Build() {
    DialogWindow("Create a level", FormRow("Name", TextField(NameBox, "The level's name").AutoFocus()),
                 Actions(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(SubmitBtn, "Create")))
        .Width(Theme::kDialogWidth);
    // Without a signed-in player, or with one who has no name, the box starts as "'s level"; a
    // player named Ann gets "Ann's level".
    const Player* me = SignIn::CurrentPlayerOpt();
    NameBox->SetText((me && me->Name ? *me->Name : std::string()) + "'s level");
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

// Creation can end in two ways: an error goes to a popup and the dialog stays open with the name
// still in it, while success closes the dialog and hands the new level to whoever opened it.
void CreateLevelDialog::SubmitClicked() {
    CustomSinglePlayerLevelVM::CreateLevel(
        Stack(), NameBox->Text(),
        [stack = StackRef(Stack())](const std::string& error) { AlertVM::DoPopup(stack, error); },
        Bind([this](const GameTemplate& made) {
            // The callback is copied to a local first because it is a member of the dialog, and
            // closing may destroy the dialog. After CloseDialog this lambda must not touch any
            // member.
            const auto success = _success;
            CloseDialog();
            success(made);
        }));
}

MyLevelControlVersion::MyLevelControlVersion(SceneStack& stack, GameTemplateInfo level, bool devVersionExists,
                                             Action refresh)
    : _stack(stack), _level(std::move(level)), _devVersionExists(devVersionExists), _refresh(std::move(refresh)) {}

void MyLevelControlVersion::Build() {
    // A level that carries no state is treated as one in development, so it gets the Publish, Edit
    // and Delete buttons.
    const SinglePlayerLevelState state = _level.State.value_or(SinglePlayerLevelState::Development);
    Content(Column(Paragraph({NameAndStateLabel, ""}).Tint(Theme::kStrongText),
                   Wrap(PrimaryButton(PlayBtn, "Play").Small().WithIcon("play_arrow"),
                        PrimaryButton(PublishBtn, "Publish").Small().WithIcon("publish"),
                        SecondaryButton(EditBtn, "Edit").Small().WithIcon("edit"),
                        SecondaryButton(InfoBtn, "Info").Small().WithIcon("info"),
                        SecondaryButton(AddDraftBtn, "Add draft").Small().WithIcon("add"),
                        SecondaryButton(RetireBtn, "Retire").Small().WithIcon("archive"),
                        DangerButton(DeleteBtn, "Delete").Small().WithIcon("delete")))
                .Gap(Theme::kItemGap));
    NameAndStateLabel->SetText(RichTextUtility::Literal(_level.Name) + "\n" +
                               Utility::InTone(kStateColor, EnumName(state)));
    // The state alone decides between two sets: Publish, Delete and Edit in development, Play in
    // any other state. Retire needs a public level, and Add draft a public or retired one that has
    // no draft yet. A public level with a draft therefore shows Play, Info and Retire.
    const bool development = state == SinglePlayerLevelState::Development;
    PublishBtn->Owner().SetActive(development);
    DeleteBtn->Owner().SetActive(development);
    EditBtn->Owner().SetActive(development);
    PlayBtn->Owner().SetActive(!development);
    RetireBtn->Owner().SetActive(state == SinglePlayerLevelState::Public);
    AddDraftBtn->Owner().SetActive(
        !_devVersionExists && (state == SinglePlayerLevelState::Public || state == SinglePlayerLevelState::Retired));
    // Four of the buttons need just the stack and the level's ID, so their handlers hold copies of
    // these. Delete, Retire and Add draft go through the control because they also need its
    // refresh callback.
    const StackRef stack = _stack;
    const TemplateIDType id = _level.ID;
    InfoBtn->Clicked.Add(*this, [stack, id] { Open::LevelDetails(stack, id); });
    PublishBtn->Clicked.Add(*this, [stack, id] { SPEManager::BeginPublishLevel(stack, id); });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    PlayBtn->Clicked.Add(*this, [stack, id] { SPEManager::StartLevel(stack, id); });
    RetireBtn->Clicked.Add(*this, [this] { RetireClicked(); });
    AddDraftBtn->Clicked.Add(*this, [this] { AddDraftClicked(); });
    EditBtn->Clicked.Add(*this, [stack, id] { SendrakSceneController::StartEditLevel(stack, id); });
}

void MyLevelControlVersion::DeleteClicked() {
    CustomSinglePlayerLevelVM::DeleteLevel(_stack, _level.ID, _refresh);
}

// Asks first, then sends the request under a wait dialog. The handlers capture copies of the
// stack, ID and callback rather than this control, so they still work if the list has been rebuilt
// and the control is gone by the time of the answer or the reply.
void MyLevelControlVersion::RetireClicked() {
    AlertVM::DoPrompt(
        _stack,
        {.Message = "Retiring a level will remove it from public play forever.  Are you sure you want to retire this "
                    "level? This cannot be undone!",
         .Buttons = {"Yes, retire it", "Cancel"},
         .Destructive = 0,
         .Chosen = [stack = StackRef(_stack), id = _level.ID, refresh = _refresh](int chosen) {
             // The number is an index into Buttons: 0 is "Yes, retire it" and 1 is "Cancel".
             // Reordering the buttons means changing this test and Destructive too.
             if (chosen != 0) {
                 return;
             }
             Message::RetireLevelAsync(
                 SignIn::AuthOpt(), id,
                 WaitDialogVM::During(stack, "Retiring...", "RetireLevel", [refresh](const Reply<void>& reply) {
                     // An error leaves here as an exception, so the list is fetched again only
                     // after the level was really retired.
                     reply.ThrowIfError();
                     refresh();
                 }));
         }});
}

// The server makes the copy. The ID that it returns is checked for an error but not used, since
// the refreshed list brings the draft in with its parent's ID.
void MyLevelControlVersion::AddDraftClicked() {
    Message::CreateLevelCopyAsync(SignIn::AuthOpt(), _level.ID,
                                  WaitDialogVM::During(_stack, "Adding version...", "CreateLevelCopy",
                                                       [refresh = _refresh](Reply<TemplateIDType> reply) {
                                                           reply.ThrowIfError();
                                                           refresh();
                                                       }));
}

MyLevelControl::MyLevelControl(SceneStack& stack, GameTemplateInfo level, std::optional<GameTemplateInfo> devLevelOpt,
                               Action refresh)
    : _stack(stack), _level(std::move(level)), _devLevelOpt(std::move(devLevelOpt)), _refresh(std::move(refresh)) {}

void MyLevelControl::Build() {
    Content(ListRow(Picture(MapThumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
                    Column().Gap(Theme::kItemGap).As(VersionsContainer).Grow()));
    // The picture is of the level itself; a draft below it gets no picture of its own, even if its
    // map differs.
    ShowFogMapImage(*MapThumbnail, _level.MapID, _level.MapRevision);
    // The level is told whether a draft exists, which hides its Add draft button as long as there
    // is one.
    CreateView<MyLevelControlVersion>(VersionsContainer.Get(), _stack, _level, _devLevelOpt.has_value(), _refresh);
    if (_devLevelOpt) {
        Divider().AddTo(*VersionsContainer);
        // A draft is passed true for itself, so it does not offer a draft of a draft.
        CreateView<MyLevelControlVersion>(VersionsContainer.Get(), _stack, *_devLevelOpt, true, _refresh);
    }
}

MyLevelsScene::MyLevelsScene(StackRef stack) : Screen(stack, "My Levels") {}

void MyLevelsScene::Open(StackRef stack) {
    // The screen is pushed by the continuation of its first load, after the rows are built, so the
    // player does not see it empty while the levels are on their way.
    MyLevelsScene& screen = MakeScreen<MyLevelsScene>(stack);
    screen.Refresh(screen.Bind([&screen] { screen.Push(); }));
}

void MyLevelsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Subheader(Row(Paragraph("Build a level, win it to publish it, and see how others fare.").Grow(),
                             PrimaryButton(CreateBtn, "Create").WithIcon("add"))),
               List().As(LevelsContainer));
    CreateBtn->Clicked.Add(*this, [this] { CreateLevelClicked(); });
}

std::vector<std::pair<GameTemplateInfo, std::optional<GameTemplateInfo>>> MyLevelsScene::Arrange(
    const std::vector<GameTemplateInfo>& levels) {
    // Drafts are keyed by the ID of their parent, and try_emplace keeps the first one found. Given
    // levels 5, 8 and 9, where 8 and 9 are both copies of 5, the result is one row of 5 with 8.
    std::map<TemplateIDType, GameTemplateInfo> drafts;
    for (const GameTemplateInfo& level : levels) {
        // A copy with no state also passes this test, because an empty optional is unequal to
        // Retired.
        if (level.ParentLevelID && level.State != SinglePlayerLevelState::Retired) {
            drafts.try_emplace(*level.ParentLevelID, level);
        }
    }
    std::vector<std::pair<GameTemplateInfo, std::optional<GameTemplateInfo>>> rows;
    // A second pass is needed because a draft may come before or after its parent in the list. The
    // rows keep the order in which the levels came.
    for (const GameTemplateInfo& level : levels) {
        if (level.ParentLevelID) {
            continue;
        }
        const auto draft = drafts.find(level.ID);
        rows.emplace_back(level, draft == drafts.end() ? std::nullopt : std::optional(draft->second));
    }
    return rows;
}

void MyLevelsScene::Refresh(std::function<void()> contOpt) {
    Message::GetTemplatesAsync(
        SignIn::AuthOpt(), GetTemplatesType::SinglePlayerLevels,
        WaitDialogVM::During(
            Stack(), "Getting levels...", "GetTemplates",
            Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<std::vector<GameTemplateInfo>>> reply) {
                // The reply is unpacked and arranged before the old rows are destroyed, so an
                // exception on the way leaves the list as it was.
                const auto rows = Arrange(reply.Require());
                LevelsContainer->DestroyChildren();
                for (const auto& [level, draft] : rows) {
                    // The rows refresh with an empty continuation; passing contOpt on would push
                    // the screen again after every change.
                    CreateView<MyLevelControl>(LevelsContainer.Get(), Stack(), level, draft,
                                               Bind([this] { Refresh({}); }));
                }
                if (rows.empty()) {
                    EmptyState("edit_note", "Click Create to create your first level!")
                        .Named("NoLevelsLabel")
                        .AddTo(*LevelsContainer);
                }
                // Runs last, when the rows or the empty notice are in place. It is empty for
                // refreshes of a screen that is already showing.
                if (contOpt) {
                    contOpt();
                }
            })));
}

void MyLevelsScene::CreateLevelClicked() {
    // The new level is ignored here, as the full refresh brings it in with the others.
    ShowDialog<CreateLevelDialog>(GenericContainer(), Stack(), Bind([this](const GameTemplate&) { Refresh({}); }));
}

// The player comes back from editing, publishing, playing or a level's page.
void MyLevelsScene::SceneActivated(SceneAnimation) {
    // The first activation follows the load that Open has just done, so fetching again would be
    // wasted. The exchange clears the flag, and later activations go on to refresh.
    if (std::exchange(_firstActivation, false)) {
        return;
    }
    Refresh({});
}

}  // namespace quorvel
