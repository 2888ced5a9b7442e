#include "client/screens/maps/change_state_scene.hpp"

#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The longest note that a version is sent back with, as the server takes it.
constexpr int kLongestSentBackNote = 2000;

}  // namespace

ChangeStateScene::ChangeStateScene(StackRef stack, MapDetails map, Action refresh)
    : Screen(stack, "Change state"), _map(std::move(map)), _refresh(std::move(refresh)) {}

void ChangeStateScene::Open(StackRef stack, MapDetails map, Action refresh) {
    PushScreen<ChangeStateScene>(stack, std::move(map), std::move(refresh));
}

bool LooksAfterMaps() {
    return SignIn::IsSignedIn() && (SignIn::HasFlag(PlayerFlags::MapAdmin) || SignIn::IsAdmin());
}

bool ChangeStateScene::MayMoveTo(MapState current, MapState target) {
    switch (target) {
        case MapState::Development: return current != MapState::Development;
        case MapState::Testing: return current != MapState::Testing;
        case MapState::RequestPublic: return current != MapState::RequestPublic && current != MapState::Public;
        case MapState::Public: return current == MapState::RequestPublic && LooksAfterMaps();
        default: return false;
    }
}

bool ChangeStateScene::Reviewing() const {
    return LooksAfterMaps() && _map.FamilyForClient && SignIn::IsSignedIn() &&
           _map.FamilyForClient->CreatedBy != SignIn::CurrentPlayer().ID;
}

void ChangeStateScene::Build() {
    const auto choice = [](ButtonRef& button, std::string icon, std::string title, std::string explanation) {
        return ListRow(IconTile(std::move(icon)), Titled(std::move(title), std::move(explanation)),
                       SecondaryButton(button, "Choose").Small());
    };
    const bool reviewing = Reviewing();
    ScreenPage(
        Column(
            Paragraph(reviewing ? "This version asks to be made public. Publish it for every player, or send it back "
                                  "to its designer with a note to mend it."
                                : "Choose the state that this version should move to."),
            List(choice(PublishBtn, "verified", "Publish", "Every player can choose it for their games from now on.")
                     .Hidden(!LooksAfterMaps()),
                 choice(DevelopmentBtn, "construction", reviewing ? "Send back" : "Development",
                        reviewing ? "It goes back to development, and its designer reads why on its page."
                                  : "Only you can see it, and you can change it in the designer."),
                 choice(TestingBtn, "science", "Testing", "Test games can be made on it. It can no longer be changed.")
                     .Hidden(reviewing),
                 choice(PublicBtn, "public", "Public", "Ask for it to be reviewed and published for every player.")
                     .Hidden(reviewing)))
            .Gap(Theme::kGroupGap));
    const MapState current = _map.StateForClient;
    // A version can only move to a state that it is not already in.
    for (const auto& [button, target] :
         {std::pair(DevelopmentBtn.Get(), MapState::Development), std::pair(TestingBtn.Get(), MapState::Testing),
          std::pair(PublicBtn.Get(), MapState::RequestPublic), std::pair(PublishBtn.Get(), MapState::Public)}) {
        const bool may = MayMoveTo(current, target);
        button->SetInteractable(may);
        button->SetText(may ? "Choose" : current == target ? "Current" : "Not now");
    }
    DevelopmentBtn->Clicked.Add(*this, [this] { ChangeState(MapState::Development); });
    TestingBtn->Clicked.Add(*this, [this] { ChangeState(MapState::Testing); });
    PublicBtn->Clicked.Add(*this, [this] { ChangeState(MapState::RequestPublic); });
    PublishBtn->Clicked.Add(*this, [this] { ChangeState(MapState::Public); });
}

void ChangeStateScene::ChangeState(MapState newState) {
    if (newState == MapState::Development && Reviewing() && _map.StateForClient == MapState::RequestPublic) {
        PushScreen<SendMapBackScene>(Stack(), _map.ID, Bind([this] {
                                         MapsCacheManager::ClearCache();
                                         if (const Action refresh = _refresh) {
                                             refresh();
                                         }
                                         Close();
                                     }));
        return;
    }
    if (newState == MapState::Public) {
        AlertVM::DoPrompt(Stack(), {.Message = "Publish this map for every player?  Its name and this version can no "
                                               "longer be changed once it is public.",
                                    .Buttons = {"Publish", "Cancel"},
                                    .Chosen = Bind([this](int button) {
                                        if (button == 0) {
                                            ChangeState2(MapState::Public);
                                        }
                                    })});
        return;
    }
    if (newState == MapState::RequestPublic) {
        if (const std::optional<std::string> problem = _map.IsReadyForPlaying(false, false)) {
            AlertVM::DoPopup(Stack(),
                             "This map isn't ready to be made public yet.  Please fix the problem described "
                             "below and then try to change its mode again. \n\nReason: " +
                                 RichTextUtility::Literal(*problem));
            return;
        }
        PushScreen<GoPublicChecklistScene>(Stack(), Bind([this] { ChangeState2(MapState::RequestPublic); }));
        return;
    }
    if (_map.StateForClient == MapState::Testing) {
        AlertVM::DoPrompt(Stack(), {.Message = "Changing a version away from Testing will delete any test games that "
                                               "currently exist.  Is that OK?",
                                    .Buttons = {"Yes, continue", "Cancel"},
                                    .Chosen = Bind([this, newState](int button) {
                                        if (button == 0) {
                                            ChangeState2(newState);
                                        }
                                    })});
        return;
    }
    ChangeState2(newState);
}

void ChangeStateScene::ChangeState2(MapState newState) {
    Message::ChangeMapModeAsync(
        SignIn::AuthOpt(), _map.ID, newState,
        WaitDialogVM::During(Stack(), "Changing map state...", "ChangeMapMode", Bind([this, newState](Reply<> reply) {
                                 if (reply.Is(ErrorTypes::CannotTakeMapOutOfDevelopmentThatIsNotReady)) {
                                     AlertVM::DoPopup(Stack(),
                                                      "This map has an issue that is preventing its mode "
                                                      "from being changed.  Please close this, click the "
                                                      "Refresh button, then try changing the map again to "
                                                      "find out what the issue is.");
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::CannotChangeModeOfPublicMap)) {
                                     AlertVM::DoPopup(Stack(), "This map is already public.  Please refresh.");
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::DuplicateMapName)) {
                                     AlertVM::DoPopup(Stack(),
                                                      "There's already a public map with the same name.  "
                                                      "Please pick a distinct name that appropriately "
                                                      "classifies your map and try again.");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 const bool neverPublic =
                                     !_map.FamilyForClient || !_map.FamilyForClient->DateMadePublic.has_value();
                                 const MapFamilyIDType family = _map.FamilyID;
                                 const Action refresh = _refresh;
                                 if (refresh) {
                                     refresh();
                                 }
                                 MapsCacheManager::ClearCache();
                                 if (newState == MapState::RequestPublic && neverPublic) {
                                     AskForTags(family);
                                 }
                                 Close();
                             })));
}

void ChangeStateScene::AskForTags(MapFamilyIDType family) {
    const std::string entity = Tags::MapFamilyTag(family);
    const std::vector<std::string> publicTags =
        _map.FamilyForClient ? _map.FamilyForClient->Tags : std::vector<std::string>();
    const StackRef stack = Stack();
    Message::GetTagVotesAsync(
        SignIn::AuthOpt(), entity,
        WaitDialogVM::During(stack, "Getting tags...", "GetTagVotes",
                             [stack, entity, publicTags](Reply<std::optional<GetTagVotesReturn>> reply) {
                                 const GetTagVotesReturn& votes = reply.Require();
                                 MakeDialog<TagsDialog>(PersistantDialogsOf(stack), stack)
                                     .Init(
                                         entity, votes.AllTags, votes.MyVotes, publicTags, [] {},
                                         "Please select up to three tags that best describe your map");
                             }));
}

// Sending a version back.

SendMapBackScene::SendMapBackScene(StackRef stack, MapIDType map, Action sent)
    : Screen(stack, "Send back"), _map(map), _sent(std::move(sent)) {}

void SendMapBackScene::Build() {
    ScreenPage(Column(Paragraph("This version goes back to development, and its designer reads your note on the map's "
                                "page. Say what stops it from being published, and what to mend."),
                      TextArea(NoteBox, "What should the designer mend?", 6),
                      Footer(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(SendBackBtn, "Send back")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    NoteBox->SetCharacterLimit(kLongestSentBackNote);
    SendBackBtn->Clicked.Add(*this, [this] { SendBackClicked(); });
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
}

void SendMapBackScene::SendBackClicked() {
    const std::string note = Trim(NoteBox->Text());
    if (note.empty()) {
        AlertVM::DoPopup(Stack(), "Please write a note that tells the designer what to mend.");
        return;
    }
    AlertVM::DoPrompt(
        Stack(), {.Message = "Send this version back to its designer?  It leaves the queue of maps waiting for review.",
                  .Buttons = {"Send back", "Cancel"},
                  .Chosen = Bind([this, note](int button) {
                      if (button != 0) {
                          return;
                      }
                      Message::SendMapBackAsync(
                          SignIn::AuthOpt(), _map, note,
                          WaitDialogVM::During(Stack(), "Sending back...", "SendMapBack", Bind([this](Reply<> reply) {
                                                   if (reply.Is(ErrorTypes::InvalidGameState)) {
                                                       AlertVM::DoPopup(Stack(),
                                                                        "This version no longer waits for review.  "
                                                                        "Please refresh.");
                                                       return;
                                                   }
                                                   reply.ThrowIfError();
                                                   const Action sent = _sent;
                                                   Close();
                                                   if (sent) {
                                                       sent();
                                                   }
                                               })));
                  })});
}

// The checklist.

GoPublicChecklistScene::GoPublicChecklistScene(StackRef stack, Action postSubmit)
    : Screen(stack, "Go public"), _postSubmit(std::move(postSubmit)) {}

void GoPublicChecklistScene::Build() {
    ScreenPage(Column(Paragraph("Before your map is reviewed for everyone, please confirm each of these."),
                      CardPanel(CheckBox(BonusLinksToggle, "Every bonus has a bonus link",
                                         "Players can see each bonus's value on the map itself."),
                                CheckBox(NonTouchToggle, "Territories that look connected are connected",
                                         "And those that don't touch aren't, unless the map makes the link obvious."),
                                CheckBox(TestedToggle, "I have played a test game on this map",
                                         "And fixed what the test game showed."),
                                CheckBox(TerritoriesBigEnoughToggle, "Every territory is big enough",
                                         "Its army number fits inside it without covering its neighbours."))
                          .Gap(Theme::kItemGap),
                      Footer(PrimaryButton(SubmitBtn, "Submit")))
                   .Gap(Theme::kGroupGap));
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void GoPublicChecklistScene::SubmitClicked() {
    for (const Toggle* toggle :
         {BonusLinksToggle.Get(), NonTouchToggle.Get(), TestedToggle.Get(), TerritoriesBigEnoughToggle.Get()}) {
        if (!toggle->IsOn()) {
            AlertVM::DoPopup(Stack(), "You must complete all items to proceed");
            return;
        }
    }
    const Action postSubmit = _postSubmit;
    Close();
    postSubmit();
}

}  // namespace quorvel
