/*
 * Shows one map family with its versions, and lets its designer change them. The page and the
 * unlock level screen are pushed only when the server has sent what they show. Each version has a
 * row with its actions; after a successful change the row runs the refresh it was given, and the
 * page reads the list again and builds new rows in place of the old. The page keeps its own copy
 * of the family and updates it after an accepted edit, so that later dialogs start from current
 * values. The buttons offered depend on the version's state, on whose map it is and on
 * administrator rights.
 */
#include "client/screens/maps/map_family_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// This is the limit given to the prompts for renaming and duplicating. The server judges the
// length for itself and may still answer StringTooLong.
constexpr int kLongestVersion = 50;

// Retired counts along with Public, so a Retired version keeps its family from being deleted, and
// itself from being renamed, deleted or moved to another state, by anyone but an administrator.
bool IsPublished(MapState state) {
    return state == MapState::Public || state == MapState::Retired;
}

// The sign-in test comes first, so that the current player is not asked for when nobody is signed
// in; the family then counts as someone else's.
bool IsOwn(const MapFamily& family) {
    return SignIn::IsSignedIn() && family.CreatedBy == SignIn::CurrentPlayer().ID;
}

// A version without a label sorts as if its label were empty. The sort is stable, so versions
// whose labels compare equal stay in the order in which the server sent them.
void SortByVersion(std::vector<MapDetails>& versions) {
    std::ranges::stable_sort(versions, [](const MapDetails& a, const MapDetails& b) {
        return SharedUtility::CompareStrings(a.VersionForClient.value_or(""), b.VersionForClient.value_or("")) < 0;
    });
}

}  // namespace

MapFamilyScene::MapFamilyScene(StackRef stack, MapFamily family, Action refreshFamilies,
                               std::vector<MapDetails> versions)
    : Screen(stack, "Map versions"),
      _fam(std::move(family)),
      _refreshFamilies(std::move(refreshFamilies)),
      _versions(std::move(versions)) {}

void MapFamilyScene::Open(StackRef stack, MapFamily family, Action refreshFamilies) {
    // The ID is copied out before the call because the family is moved into the callback there.
    // The order in which arguments are evaluated is not fixed, so reading family.ID beside the
    // move could read an emptied object.
    const MapFamilyIDType id = family.ID;
    Message::GetMapsInFamilyAsync(
        SignIn::AuthOpt(), id,
        WaitDialogVM::During(stack, "Getting map versions...", "GetMapsInFamily",
                             [stack, family = std::move(family), refreshFamilies = std::move(refreshFamilies)](
                                 Reply<std::optional<std::vector<MapDetails>>> reply) {
                                 // The captures are const inside this lambda, so the family and
                                 // the action are copied into the screen, while the list of
                                 // versions is moved out of the reply.
                                 PushScreen<MapFamilyScene>(stack, family, refreshFamilies, std::move(reply.Require()));
                             }));
}

// The layout comes first, because it fills the label, button and container references that the
// handlers, ShowRejection and ShowVersions then use.
void MapFamilyScene::Build() {
    ScreenPage(
        HeaderTools(IconButton(RefreshBtn, "refresh"), TopRightControlPlaceholder()),
        Column(Heading({NameLabel, ""}),
               CardPanel(Row(Glyph("feedback").Tint(Theme::kWarning), Subheading("A note from the reviewers"))
                             .Gap(Theme::kItemGap),
                         Paragraph({RejectionLabel, ""}),
                         Row(Spacer(), SecondaryButton(AcknowledgeRejection, "Acknowledge").Small().WithIcon("done")))
                   .Gap(Theme::kItemGap)
                   .As(RejectionContainer),
               Wrap(SecondaryButton(EditNameDescriptionBtn, "Name and description").Small().WithIcon("edit"),
                    SecondaryButton(EditUnlockLevelBtn, "Unlock level").Small().WithIcon("lock_open"),
                    DangerButton(DeleteBtn, "Delete map").Small().WithIcon("delete")),
               Section("Versions", List().As(MapFamilyRows)))
            .Gap(Theme::kGroupGap));
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(); });
    // A reviewer who publishes a version or sends it back changes its state here at once, and the note they leave
    // shows: both are read again quietly.
    App().MapChanged.Add(*this, [this](int family) {
        // The event carries the number of the family that changed, so a change to another family
        // costs this page no request.
        if (family == _fam.ID.GetValue()) {
            // The empty stack leaves out the wait dialog, so the player is not interrupted by a
            // change that someone else made.
            Read({}, {});
            ReadFamily();
        }
    });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    EditNameDescriptionBtn->Clicked.Add(*this, [this] { EditNameDescriptionClicked(); });
    EditUnlockLevelBtn->Clicked.Add(*this, [this] { EditUnlockLevelClicked(); });
    // A reviewer looks at another designer's map; only the designer changes its name, level and versions.
    const bool reviewing = !IsOwn(_fam);
    // The buttons are hidden as whole objects, not just disabled. An administrator who opens
    // another player's family also counts as reviewing here and does not see them.
    for (Button* button : {EditNameDescriptionBtn.Get(), EditUnlockLevelBtn.Get(), DeleteBtn.Get()}) {
        button->Owner().SetActive(!reviewing);
    }
    ShowRejection();
    AcknowledgeRejection->Clicked.Add(*this, [this] { AcknowledgeClicked(); });
    // The field only carries the first list from the constructor to this point and is empty
    // afterwards. Later lists go straight from the reply to ShowVersions, so the rows, not this
    // field, tell which versions are on the page.
    ShowVersions(std::move(_versions));
}

// Runs when the page is built and after each new copy of the family. The panel is switched in both
// directions, so a note that has gone from the family also disappears from the page. For a viewer
// other than the designer the text is still filled in, but the panel around it stays hidden.
void MapFamilyScene::ShowRejection() {
    RejectionContainer->SetActive(_fam.PendingRejection.has_value() && IsOwn(_fam));
    if (_fam.PendingRejection) {
        // The server mails the note to the designer only where it sends mail at all.
        RejectionLabel->SetText("Please review the text below regarding your map: \n\n" +
                                RichTextUtility::Literal(*_fam.PendingRejection) +
                                (Deployment().ServerSendsMail
                                     ? "\n\nThis information was also e-mailed to you in case you need to refer to "
                                       "it later."
                                     : ""));
    }
}

void MapFamilyScene::ReadFamily() {
    Message::GetMapFamilyAsync(_fam.ID, Bind([this](Reply<std::optional<MapFamily>> reply) {
                                   if (reply.Error || !reply.Value) {
                                       // The versions' read, beside it, says what went wrong.
                                       return;
                                   }
                                   // The whole copy is replaced, not just the note, so the edit
                                   // dialogs opened after this start from the server's name,
                                   // description and level. The heading takes its name from this
                                   // copy the next time ShowVersions runs.
                                   _fam = std::move(*reply.Value);
                                   ShowRejection();
                               }));
}

void MapFamilyScene::AcknowledgeClicked() {
    Message::AcknowledgeMapRejectionTextAsync(
        SignIn::AuthOpt(), _fam.ID,
        WaitDialogVM::During(Stack(), "Acknowledging...", "AcknowledgeMapRejectionText", Bind([this](Reply<> reply) {
                                 // The error check comes before the panel is hidden, so a failed
                                 // request leaves the note in view and the designer can
                                 // acknowledge it again.
                                 reply.ThrowIfError();
                                 // Hiding the panel is enough, although _fam still holds the note:
                                 // ShowRejection runs again only after ReadFamily has put a new
                                 // copy in its place.
                                 RejectionContainer->SetActive(false);
                             })));
}

void MapFamilyScene::Refresh(Action contOpt) {
    Read(Stack(), std::move(contOpt));
}

void MapFamilyScene::Read(StackRef waitOn, Action contOpt) {
    Message::GetMapsInFamilyAsync(
        SignIn::AuthOpt(), _fam.ID,
        WaitDialogVM::During(waitOn, "Getting map versions...", "GetMapsInFamily",
                             Bind([this, contOpt](Reply<std::optional<std::vector<MapDetails>>> reply) {
                                 ShowVersions(std::move(reply.Require()));
                                 // The continuation runs when the new rows are in place, so it may
                                 // count on them. Refresh without an argument passes an empty
                                 // action, hence the test.
                                 if (contOpt) {
                                     contOpt();
                                 }
                             })));
}

// Replaces the rows as a whole instead of matching old ones with new. Each call destroys the row
// objects, even one whose dialog is open at that moment, so the callbacks that a row gives to a
// prompt or a request must not count on the row still being there.
void MapFamilyScene::ShowVersions(std::vector<MapDetails> versions) {
    SortByVersion(versions);
    MapFamilyRows->DestroyChildren();
    for (const MapDetails& version : versions) {
        AddRow(version);
    }
    if (versions.empty()) {
        // The notice goes into the same container as the rows, so the next call clears it away
        // with them. It is not a MapFamilyRow, so DeleteClicked does not take it for a version.
        EmptyState("layers", "None", "This map has no versions left.").Named("NoneLabel").AddTo(*MapFamilyRows);
    }
    NameLabel->SetText(RichTextUtility::Literal(_fam.Name));
    // One published version is enough to disable the button for a designer: with one version in
    // Development and one Retired it is off, with the Development one alone it is on. An empty
    // list has no published version, so it is on there too. An enabled button is only the first
    // condition, since DeleteClicked still refuses while there are rows.
    DeleteBtn->SetInteractable(SignIn::IsAdmin() || std::ranges::none_of(versions, [](const MapDetails& version) {
                                   return IsPublished(version.StateForClient);
                               }));
}

void MapFamilyScene::AddRow(const MapDetails& version) {
    // The row gets the page's own Refresh as its action, so a change to one version reads the list
    // again and rebuilds every row, its own included.
    CreateView<MapFamilyRow>(MapFamilyRows.Get(), Stack(), version, Bind([this] { Refresh(); }));
}

void MapFamilyScene::DeleteClicked() {
    // The rows in the list are counted because _versions has been moved away since Build. This
    // check also holds for administrators, whose button stays enabled beside published versions.
    if (!MapFamilyRows->GetAllInChildren<MapFamilyRow>().empty()) {
        AlertVM::DoPopup(Stack(), "The map can only be deleted after all the versions are deleted.");
        return;
    }
    AlertVM::DoPrompt(Stack(), {.Message = "Are you sure you wish to delete the map?",
                                .Buttons = {"Yes - delete it", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this](int button) {
                                    // The prompt reports the index of the pressed button. Index 0
                                    // is the confirming one, which Destructive marks as well, so
                                    // the order of the captions must not change without these two
                                    // numbers.
                                    if (button != 0) {
                                        return;
                                    }
                                    const auto deleted = Bind([this](Reply<> reply) {
                                        // A family that is already gone counts as a success: the
                                        // player is told so, and then the page closes and the list
                                        // of families is read again as usual. Any other error is
                                        // raised before Close, so the page stays open with the
                                        // family still on it.
                                        if (reply.Is(ErrorTypes::MapFamilyKeyNotFound)) {
                                            AlertVM::DoPopup(Stack(), "This map has already been deleted.");
                                        } else {
                                            reply.ThrowIfError();
                                        }
                                        // The action is copied to a local because closing may
                                        // destroy this screen and its fields with it. Nothing
                                        // after Close may touch a member.
                                        const Action refreshFamilies = _refreshFamilies;
                                        Close();
                                        if (refreshFamilies) {
                                            refreshFamilies();
                                        }
                                    });
                                    Message::DeleteMapFamilyAsync(
                                        SignIn::AuthOpt(), _fam.ID,
                                        WaitDialogVM::During(Stack(), "Deleting...", "DeleteMapFamily", deleted));
                                })});
}

void MapFamilyScene::EditNameDescriptionClicked() {
    // The name screen works on a copy of the family and hands back the entered texts. This page
    // takes them over only after the server has accepted them.
    PushScreen<MapFamilyNameDescriptionScene>(
        Stack(), _fam, Bind([this](const std::string& name, const std::string& description) {
            Message::UpdateMapFamilyAsync(
                SignIn::AuthOpt(), _fam.ID, name, description,
                WaitDialogVM::During(Stack(), "Updating...", "UpdateMapFamily",
                                     Bind([this, name, description](Reply<> reply) {
                                         // The two refusals that a player can understand get a
                                         // message of their own and return before _fam is touched,
                                         // so the page goes on showing the old name. Whatever else
                                         // went wrong is raised below.
                                         if (reply.Is(ErrorTypes::StringTooLong)) {
                                             AlertVM::DoPopup(Stack(),
                                                              "Sorry, your name or description is too long.  "
                                                              "Please shorten it.");
                                             return;
                                         }
                                         if (reply.Is(ErrorTypes::CannotChangePublicMapFamily)) {
                                             AlertVM::DoPopup(Stack(),
                                                              "Sorry, you can't change the name of a public "
                                                              "map.  Please contact the administrators if "
                                                              "you need to.");
                                             return;
                                         }
                                         reply.ThrowIfError();
                                         // The copy must have the new name before Refresh, because
                                         // ShowVersions writes the heading from _fam and not from
                                         // the reply, which holds only versions.
                                         _fam.Name = name;
                                         _fam.Description = description;
                                         Refresh();
                                     })));
        }));
}

void MapFamilyScene::EditUnlockLevelClicked() {
    // The page does not show the level, so nothing is drawn again. The copy is updated so that the
    // level screen starts from the new value when it is next opened from here.
    MapUnlockLevelScene::Open(Stack(), _fam, Bind([this](int level) { _fam.UnlockLevel = level; }));
}

// A version.

MapFamilyRow::MapFamilyRow(SceneStack& stack, MapDetails map, Action refresh)
    : _stack(stack), _map(std::move(map)), _refresh(std::move(refresh)) {}

// Three rules set the same buttons one after the other, and a later one overrides an earlier one:
// first whether the version is published, then whether it is NonUsable, and last whether a
// reviewer is looking. Moving a step changes which buttons are left enabled.
void MapFamilyRow::Build() {
    Content(
        ListRow(IconTile("layers"),
                Column(Row(Line({VersionLabel, ""}), Badge({StateLabel, ""})).Gap(Theme::kItemGap),
                       Wrap(PrimaryButton(EditBtn, "Design").Small().WithIcon("draw"),
                            SecondaryButton(ChangeModeBtn, "Change state").Small().WithIcon("published_with_changes"),
                            SecondaryButton(ChangeVersionBtn, "Rename").Small().WithIcon("edit"),
                            SecondaryButton(DuplicateBtn, "Duplicate").Small().WithIcon("content_copy"),
                            DangerButton(DeleteBtn, "Delete").Small().WithIcon("delete")))
                    .Gap(Theme::kItemGap)
                    .Grow())
            .Named("MapFamilyRow"));
    VersionLabel->SetText(RichTextUtility::Literal(_map.VersionForClient.value_or("")));
    StateLabel->SetText(MapTexts::StateString(_map.StateForClient));
    // A published version is the players' as much as its designer's.
    const bool mayChange = !IsPublished(_map.StateForClient) || SignIn::IsAdmin();
    // Design and Duplicate are not in this list, as neither changes a published version: outside
    // Development the designer is opened just for looking, and a duplicate is a version of its
    // own.
    for (Button* button : {DeleteBtn.Get(), ChangeVersionBtn.Get(), ChangeModeBtn.Get()}) {
        button->SetInteractable(mayChange);
    }
    // One that the operator removed, whose drawing is gone, is only deleted: the family's page says why.
    if (_map.StateForClient == MapState::NonUsable && !SignIn::IsAdmin()) {
        // Delete is left out of this list on purpose. NonUsable is not a published state, so the
        // step above has enabled Delete, and it stays the one button that works.
        for (Button* button : {EditBtn.Get(), ChangeVersionBtn.Get(), ChangeModeBtn.Get(), DuplicateBtn.Get()}) {
            button->SetInteractable(false);
        }
    }
    // A reviewer of another designer's map looks at its versions and reviews the one that asks to be public.
    if (_map.FamilyForClient && !IsOwn(*_map.FamilyForClient) && LooksAfterMaps()) {
        // This applies only when the version brings its family along. Without FamilyForClient the
        // row cannot tell whose map it is and keeps the designer's buttons.
        for (Button* button : {DeleteBtn.Get(), ChangeVersionBtn.Get(), DuplicateBtn.Get()}) {
            button->Owner().SetActive(false);
        }
        EditBtn->SetText("Look");
        ChangeModeBtn->SetText("Review");
        // Sets the button anew, whatever the steps above chose. A reviewer who is an administrator
        // therefore finds it disabled on a Development or Public version of someone else's map,
        // and enabled on one in RequestPublic.
        ChangeModeBtn->SetInteractable(_map.StateForClient == MapState::RequestPublic);
    }
    EditBtn->Clicked.Add(*this, [this] { EditClicked(); });
    ChangeModeBtn->Clicked.Add(*this, [this] { ChangeModeClicked(); });
    ChangeVersionBtn->Clicked.Add(*this, [this] { ChangeVersionClicked(); });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    DuplicateBtn->Clicked.Add(*this, [this] { DuplicateClicked(); });
}

// The designer asks whether to design in 3-D.
void MapFamilyRow::OpenDesigner() {
    WithCurrentVersion(Bind([this] { Open::DesignMapVersion(_stack, _map); }));
}

// Asks for all versions of the family and picks out this one. If it is no longer among them, the
// player is told and `then` does not run.
void MapFamilyRow::WithCurrentVersion(Action then) {
    Message::GetMapsInFamilyAsync(
        SignIn::AuthOpt(), _map.FamilyID,
        WaitDialogVM::During(_stack, "Refreshing...", "GetMapsInFamily",
                             Bind([this, then = std::move(then)](Reply<std::optional<std::vector<MapDetails>>> reply) {
                                 const std::vector<MapDetails>& versions = reply.Require();
                                 // The search goes by ID because the version label can be changed
                                 // with Rename and so does not identify a version.
                                 const auto found = std::ranges::find(versions, _map.ID, &MapDetails::ID);
                                 if (found == versions.end()) {
                                     AlertVM::DoPopup(_stack, "This version no longer exists.  Please refresh.");
                                     return;
                                 }
                                 // The row's copy is replaced before `then` runs. Actions that
                                 // read _map when they are called, as OpenDesigner and
                                 // ChangeModeClicked do, thus work on the new copy without being
                                 // handed it.
                                 _map = *found;
                                 then();
                             })));
}

void MapFamilyRow::EditClicked() {
    // Only a version in Development opens at once. In every other state the player first has to
    // confirm that looking without saving is what they want.
    if (_map.StateForClient == MapState::Development) {
        return OpenDesigner();
    }
    AlertVM::DoPrompt(_stack, {.Message = "Please note: Since this map is not in Development mode, you will not be "
                                          "able to save changes to it.  Please see the help page for full details on "
                                          "how to manage your maps.  Do you want to continue to look at the designer "
                                          "anyway?",
                               .Buttons = {"Yes - I'm just looking", "Cancel"},
                               .Chosen = Bind([this](int button) {
                                   if (button == 0) {
                                       OpenDesigner();
                                   }
                               })});
}

void MapFamilyRow::ChangeModeClicked() {
    // This reads _map when it is called, not when it is made. After WithCurrentVersion it
    // therefore hands the new copy to the state screen.
    const auto open = [this] { ChangeStateScene::Open(_stack, _map, _refresh); };
    // IsReadyForPlaying gives the problem, or nothing when there is none. The state screen opens
    // without a request if the version is not in Development or the row's copy already has no
    // problem; only a problem found here needs a second look.
    if (_map.StateForClient != MapState::Development || !_map.IsReadyForPlaying(true, false)) {
        return open();
    }
    // The row's copy may be older than the designer's last save.
    WithCurrentVersion(Bind([this, open] {
        // Say the row was built while the map had a problem, and the designer has since saved a
        // cure. The first test still finds the problem in the old copy, this one finds none in the
        // new copy, and the state screen opens. If a problem remains, it is the current one that
        // is shown.
        if (const std::optional<std::string> problem = _map.IsReadyForPlaying(true, false)) {
            AlertVM::DoPopup(_stack,
                             "Map mode cannot be changed because of one or more issues.  Please fix the problem "
                             "described below and then try to change its mode again.  \n\nReason: " +
                                 RichTextUtility::Literal(*problem));
            return;
        }
        open();
    }));
}

void MapFamilyRow::ChangeVersionClicked() {
    // The callback holds its own copies of the stack, the ID and the refresh action and does not
    // use the row. The page can rebuild its rows while this prompt is open, for instance when
    // MapChanged arrives, and the row would then be gone.
    PromptForStringDialog::Init(
        _stack, "Enter the new version:", kLongestVersion, _map.VersionForClient.value_or(""),
        [stack = StackRef(_stack), id = _map.ID, refresh = _refresh](const std::string& version) {
            Message::ChangeMapVersionAsync(
                SignIn::AuthOpt(), id, version,
                WaitDialogVM::During(stack, "Changing version...", "ChangeMapVersion", [refresh](Reply<> reply) {
                    // An error is raised before the refresh, so the list is read again only after
                    // the label has really changed.
                    reply.ThrowIfError();
                    refresh();
                }));
            // This is returned while the request is still under way. A refusal by the server
            // arrives in the reply above and cannot change this result.
            return true;
        });
}

void MapFamilyRow::DeleteClicked() {
    // The choice is handled with copies instead of the row, for the same reason as in
    // ChangeVersionClicked.
    AlertVM::DoPrompt(_stack,
                      {.Message = fmt::format("Version \"{}\" will be completely removed, including bonuses, "
                                              "connections, distributions, etc.  This cannot be undone.  Are you sure "
                                              "you wish to delete it?",
                                              RichTextUtility::Literal(_map.VersionForClient.value_or(""))),
                       .Buttons = {"Yes, Delete it", "Cancel"},
                       .Destructive = 0,
                       .Chosen = [stack = StackRef(_stack), id = _map.ID, refresh = _refresh](int button) {
                           if (button != 0) {
                               return;
                           }
                           Message::DeleteMapAsync(
                               SignIn::AuthOpt(), id,
                               WaitDialogVM::During(stack, "Deleting...", "DeleteMap", [refresh](Reply<> reply) {
                                   reply.ThrowIfError();
                                   refresh();
                               }));
                       }});
}

void MapFamilyRow::DuplicateClicked() {
    // A version "1.2" is offered as "1.2 (dupe)". The suffix takes 7 characters, so a label of 43
    // is the longest whose suggestion stays within the 50 of kLongestVersion.
    PromptForStringDialog::Init(
        _stack, "Enter the version you want to use for duplicate:", kLongestVersion,
        _map.VersionForClient.value_or("") + " (dupe)",
        [stack = StackRef(_stack), id = _map.ID, refresh = _refresh](const std::string& version) {
            Message::DuplicateMapAsync(
                SignIn::AuthOpt(), id, version,
                WaitDialogVM::During(stack, "Duplicating...", "DuplicateMap", [stack, refresh](Reply<MapIDType> reply) {
                    // A label that is too long is for the player to correct, so it gets a message
                    // and not a raised error. No version was added, so the list is not read again.
                    if (reply.Is(ErrorTypes::StringTooLong)) {
                        AlertVM::DoPopup(stack, "Please use a shorter version string");
                        return;
                    }
                    reply.ThrowIfError();
                    refresh();
                }));
            return true;
        });
}

// The unlock level.

MapUnlockLevelScene::MapUnlockLevelScene(StackRef stack, MapFamily family, std::vector<int> countsByLevel, Saved saved)
    : Screen(stack, "Unlock level"),
      _fam(std::move(family)),
      _counts(std::move(countsByLevel)),
      _saved(std::move(saved)) {}

void MapUnlockLevelScene::Open(StackRef stack, MapFamily family, Saved saved) {
    // The request names neither the family nor the player, so the counts are a general basis for
    // the recommendation and not figures about this family.
    Message::GetMapUnlockLevelCountsAsync(WaitDialogVM::During(
        stack, "Getting recommended level...", "GetMapUnlockLevelCounts",
        [stack, family = std::move(family), saved = std::move(saved)](Reply<std::optional<std::vector<int>>> reply) {
            PushScreen<MapUnlockLevelScene>(stack, family, std::move(reply.Require()), saved);
        }));
}

void MapUnlockLevelScene::Build() {
    ScreenPage(
        Column(Paragraph({IntroductionLabel, ""}),
               FormRow("Level", Row(SliderBar(Slider, 1, MapTexts::kHighestUnlockLevel, 1).Grow(), NumberField(Box))
                                    .Gap(Theme::kItemGap)),
               Footer(PrimaryButton(SaveBtn, "Save")))
            .Gap(Theme::kGroupGap));
    // There may be no recommendation. The introduction is given that case as well, and the
    // starting level below then falls back on the family's own.
    const std::optional<MapTexts::UnlockRecommendation> recommended = MapTexts::RecommendUnlockLevel(_counts);
    IntroductionLabel->SetText(MapTexts::UnlockIntroduction(recommended));
    Utility::LinkSliderAndTextBox(*Slider, *Box);
    // A level of 1 or lower is taken as one that nobody has chosen yet, so the recommendation
    // comes first. With level 1 and a recommendation of 12 the screen starts at 12; with level 0
    // and no recommendation it starts at 1; a level of 20 stays 20 whatever is recommended.
    const int start = _fam.UnlockLevel <= 1 && recommended ? recommended->Level : std::max(1, _fam.UnlockLevel);
    // The slider ends at kHighestUnlockLevel, so a stored level beyond that is cut down for the
    // slider, while the box shows the number as it is.
    Slider->SetValue(static_cast<float>(std::min(start, MapTexts::kHighestUnlockLevel)));
    Box->SetText(std::to_string(start));
    SaveBtn->Clicked.Add(*this, [this] { SaveClicked(); });
}

void MapUnlockLevelScene::SaveClicked() {
    // Text that is not a number is read as 0 and raised to 1, so an empty box means level 1, and
    // so does "-5". Only the upper limit needs a message.
    const int level = std::max(1, SharedUtility::ParseOrZero(Box->Text()));
    if (level > MapTexts::kHighestUnlockLevel) {
        AlertVM::DoPopup(Stack(),
                         fmt::format("The unlock level cannot be greater than {}", MapTexts::kHighestUnlockLevel));
        return;
    }
    // Compared with the family's stored level, not with the one the screen started at: a
    // recommended 12 left untouched on a family at level 1 is still sent. When nothing changes,
    // the screen closes without a request and without calling _saved.
    if (level == _fam.UnlockLevel) {
        return Close();
    }
    Message::UpdateMapFamilyUnlockLevelAsync(
        SignIn::AuthOpt(), _fam.ID, level,
        WaitDialogVM::During(Stack(), "Updating level...", "UpdateMapFamilyUnlockLevel",
                             Bind([this, level](Reply<> reply) {
                                 reply.ThrowIfError();
                                 _fam.UnlockLevel = level;
                                 // Copied before Close, which may destroy the screen that owns
                                 // _saved. The caller is told last, when this screen is already
                                 // closed.
                                 const Saved saved = _saved;
                                 Close();
                                 saved(level);
                             })));
}

}  // namespace quorvel
