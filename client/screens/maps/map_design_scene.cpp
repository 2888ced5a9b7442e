/*
 * Lists the player's own map families and, for map admins, those waiting for review, and starts
 * new maps from an SVG file. Open fetches the families before it pushes the screen; later reads go
 * through Read, and both paths end in ShowFamilies, which rebuilds the two lists. A new map passes
 * through three steps: pick and check a file, enter a name and description, then upload. The
 * second screen here collects the name and description and leaves the saving to the callback it
 * was given.
 */
#include "client/screens/maps/map_design_scene.hpp"

#include <algorithm>

#include "client/platform/application/app_state.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/scheduling/counted_actions.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/players/player_flags.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Those who look after the maps hear the maps waiting for review change while a list of them is open: the first
/// open list follows the channel and the last one to close leaves it.
struct MapReviewFollowers {
    InstanceCounter Lists{[] { Sockets::Subscribe("MapReview"); }, [] { Sockets::Unsubscribe("MapReview"); }};
};

// The sort is stable, so families whose names compare as equal stay in the order the server sent
// them.
void SortByName(std::vector<MapFamily>& families) {
    std::ranges::stable_sort(families, [](const MapFamily& a, const MapFamily& b) {
        return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
    });
}

}  // namespace

MapDesignScene::MapDesignScene(StackRef stack, std::vector<MapFamily> families)
    : Screen(stack, "My maps"), _families(std::move(families)) {}

MapDesignScene::~MapDesignScene() {
    // The flag records that Build counted this screen in. Asking about the sign-in again here
    // could give another answer by now and leave the count unbalanced.
    if (_followsReviews) {
        RunState<MapReviewFollowers>().Lists.Decrement();
    }
}

// The screen is pushed when the reply is in, so it starts with its families and needs no loading
// state of its own.
void MapDesignScene::Open(StackRef stack) {
    Message::GetMyMapFamiliesAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(stack, "Getting your maps...", "GetMyMapFamilies",
                                                [stack](Reply<std::optional<std::vector<MapFamily>>> reply) {
                                                    PushScreen<MapDesignScene>(stack, std::move(reply.Require()));
                                                }));
}

void MapDesignScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Section("Waiting for review",
                              Column(Caption("Other designers ask for these maps to be made public. Open one to "
                                             "look at it, then publish it or send it back."),
                                     List().As(ReviewRowsContainer))
                                  .Gap(Theme::kItemGap))
                          .As(ReviewSection)
                          .Hidden(),
                      Row(Paragraph("The maps you have made. Open one to manage its versions and design it, or "
                                    "start a new one from an SVG drawing.")
                              .Grow(),
                          PrimaryButton(AddNewBtn, "Add new map").WithIcon("add")),
                      List().As(RowsContainer))
                   .Gap(Theme::kGroupGap));
    AddNewBtn->Clicked.Add(*this, [this] { AddNewClicked(); });
    // A map that is published, sent back, or asked to be made public changes these lists at once, read again
    // quietly: the designer hears of their own maps, and those who look after the maps of every map that waits.
    if (SignIn::IsSignedIn() && SignIn::HasFlag(PlayerFlags::MapAdmin)) {
        _followsReviews = true;
        RunState<MapReviewFollowers>().Lists.Increment();
    }
    // The argument is ignored, and any change reads everything again. The empty stack leaves the
    // request without a screen to show a wait dialog on.
    App().MapChanged.Add(*this, [this](int) { Read({}, {}); });
    // The families are moved out, so the member serves the first display only; later lists come
    // straight from replies.
    ShowFamilies(std::move(_families));
}

void MapDesignScene::Refresh(Action cont) {
    Read(Stack(), std::move(cont));
}

// Refresh passes the screen's own stack, and the change handler passes none. The continuation is
// optional and runs after the new rows are in place.
void MapDesignScene::Read(StackRef waitOn, Action cont) {
    Message::GetMyMapFamiliesAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(waitOn, "Getting your maps...", "GetMyMapFamilies",
                                                Bind([this, cont](Reply<std::optional<std::vector<MapFamily>>> reply) {
                                                    ShowFamilies(std::move(reply.Require()));
                                                    if (cont) {
                                                        cont();
                                                    }
                                                })));
}

// Clears and refills both lists, so it can run any number of times on the same screen.
void MapDesignScene::ShowFamilies(std::vector<MapFamily> families) {
    RowsContainer->DestroyChildren();
    ReviewRowsContainer->DestroyChildren();
    SortByName(families);
    // Those who look after the maps get the families that wait for them beside their own.
    const PlayerIDType me = SignIn::IsSignedIn() ? SignIn::CurrentPlayer().ID : PlayerIDType();
    std::vector<MapFamily> own;
    std::vector<MapFamily> waiting;
    // Splits by creator. If the player's ID is 5 and the creators are 5, 9 and 5, two families go
    // to the player's own list and one to the waiting list. The input is already sorted, so both
    // parts stay in name order.
    for (MapFamily& family : families) {
        (family.CreatedBy == me ? own : waiting).push_back(std::move(family));
    }
    ReviewSection->SetActive(!waiting.empty());
    for (const MapFamily& family : waiting) {
        AddRow(*ReviewRowsContainer, family, "MapReviewRow", "Review", "rate_review", "Asks to be made public");
    }
    // The waiting rows are already added by now, so returning early leaves out nothing but the
    // player's own rows.
    if (own.empty()) {
        EmptyState("map", "None", "Maps that you add show here.").Named("NoneLabel").AddTo(*RowsContainer);
        return;
    }
    for (const MapFamily& family : own) {
        AddRow(*RowsContainer, family, "MapDesignRow", "Open", "folder_open",
               family.DateMadePublic ? "Public" : "Not yet public");
    }
}

void MapDesignScene::AddRow(Object& list, const MapFamily& family, const std::string& name, const std::string& action,
                            const std::string& icon, const std::string& caption) {
    // Filled in while the row is built, which is why the click handler is attached afterwards.
    ButtonRef open;
    ListRow(IconTile("map"),
            Column(Line(RichTextUtility::Literal(family.Name)).Named("NameLabel"), Caption(caption))
                .Gap(Theme::kTightGap)
                .Grow(),
            SecondaryButton(open, action).Small().WithIcon(icon))
        .Named(name)
        .AddTo(list);
    // The family is captured by copy, because the vector it comes from is local to ShowFamilies
    // and is gone before a click. The callback handed to the family screen reads the lists again.
    open->Clicked.Add(*this, [this, family] { MapFamilyScene::Open(Stack(), family, Bind([this] { Refresh({}); })); });
}

// Each step starts from the callback of the one before, and the drawing travels along as a
// captured copy. Nothing is uploaded until the name and description are saved, so leaving earlier
// creates no map.
void MapDesignScene::AddNewClicked() {
    BrowseForSvg(Stack(), Bind([this](std::string svg) {
                     PushScreen<MapFamilyNameDescriptionScene>(
                         Stack(), std::nullopt,
                         Bind([this, svg](const std::string& name, const std::string& description) {
                             Message::CreateMapFamilyAsync(
                                 SignIn::AuthOpt(), name, description, svg,
                                 WaitDialogVM::During(Stack(), "Uploading map...", "CreateMapFamily",
                                                      Bind([this](Reply<std::optional<MapFamily>> reply) {
                                                          // A failed upload leaves the lists as they are; a
                                                          // successful one reads them again, so that the new
                                                          // family appears.
                                                          if (reply.Error) {
                                                              return HandleStoreVisionError(Stack(), reply.Error);
                                                          }
                                                          Refresh({});
                                                      })));
                         }));
                 }));
}

// Calls fileSelected only with text that passed every check: file size, readability, UTF-8 and
// text length. Each refusal shows its own message and ends there.
void MapDesignScene::BrowseForSvg(StackRef stack, std::function<void(std::string)> fileSelected) {
    // A file too large to hold a map is refused before it is read.
    FilePicker::BrowseForLimitedFile(
        "SVG files", {"svg"}, MapTexts::kLongestSvgFile,
        [stack, fileSelected = std::move(fileSelected)](FilePicker::LimitedFile file) {
            using Outcome = FilePicker::LimitedFile::Outcome;
            if (file.Result == Outcome::TooBig) {
                AlertVM::DoPopup(stack, MapTexts::SvgFileTooLarge(MapTexts::kLongestSvgFile));
                return;
            }
            if (file.Result == Outcome::Unreadable) {
                AlertVM::DoPopup(stack, "Sorry, that file could not be read.");
                return;
            }
            std::string text(file.Contents.begin(), file.Contents.end());
            // This has to come before the length check, which counts UTF-16 units and so needs
            // well-formed text. The message is the one used for invalid XML.
            if (!IsValidUtf8(text)) {
                AlertVM::DoPopup(stack, MapTexts::StoreVisionError(ErrorTypes::InvalidXml, "").value_or(""));
                return;
            }
            // A second limit beside the file size, as the two units differ: "é" takes two bytes in
            // UTF-8 but counts as one UTF-16 unit.
            if (const std::optional<std::string> tooLong = MapTexts::SvgTooLong(Utf16Length(text))) {
                AlertVM::DoPopup(stack, *tooLong);
                return;
            }
            fileSelected(std::move(text));
        });
}

// Shows a message for the error types that MapTexts knows and throws the others on, so that an
// unexpected error is not swallowed. Without an error it does nothing.
void MapDesignScene::HandleStoreVisionError(StackRef stack, const std::optional<ServerException>& error) {
    if (!error) {
        return;
    }
    const std::optional<std::string> message = MapTexts::StoreVisionError(error->ErrorType, Deployment().SupportEmail);
    if (!message) {
        throw *error;
    }
    AlertVM::DoPopup(stack, *message);
}

// The name and description.

MapFamilyNameDescriptionScene::MapFamilyNameDescriptionScene(StackRef stack, std::optional<MapFamily> famOpt, Save save)
    : Screen(stack, famOpt ? "Name and description" : "New map"), _famOpt(std::move(famOpt)), _save(std::move(save)) {}

// Serves new and existing families alike: without a family the notice shows and the boxes stay
// empty, and with one they are filled in.
void MapFamilyNameDescriptionScene::Build() {
    ScreenPage(Column(Notice("Your new map starts in Development, where only you can see it. Give it territories, "
                             "connections and bonuses in the designer, test it, and then ask for it to be made "
                             "public.")
                          .As(NoticePanel),
                      FormRow("Name", TextField(NameBox, "The map's name")),
                      FormRow("Description", TextArea(DescBox, "What players should know about the map")),
                      Footer(PrimaryButton(SaveBtn, "Save")))
                   .Gap(Theme::kGroupGap));
    NoticePanel->SetActive(!_famOpt);
    if (_famOpt) {
        NameBox->SetTextSilently(_famOpt->Name);
        DescBox->SetTextSilently(_famOpt->Description);
        // Players know a public map by its name.
        NameBox->SetReadOnly(_famOpt->DateMadePublic.has_value());
    }
    SaveBtn->Clicked.Add(*this, [this] { SaveClicked(); });
}

void MapFamilyNameDescriptionScene::SaveClicked() {
    // A read-only name is taken exactly as it stands, so that trimming cannot alter the name of a
    // public map.
    const std::string name = NameBox->IsReadOnly() ? NameBox->Text() : SharedUtility::SmartTrim(NameBox->Text());
    const std::string description = SharedUtility::SmartTrim(DescBox->Text());
    // Only the name is required; an empty description is accepted.
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a name");
        return;
    }
    // The callback is copied out and the texts are already locals, so nothing of this screen is
    // needed once Close has run.
    const Save save = _save;
    Close();
    save(name, description);
}

}  // namespace quorvel
