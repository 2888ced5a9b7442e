#include "client/screens/clans/clan_details.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/screens/account/profile/change_profile_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A picture larger than the page shows is scaled down to fit before it is sent. What claims more pixels than a
/// picture may have is never decoded: it goes as it is, for the server to refuse.
Bytes FitWithin(Bytes image, std::pair<int, int> most, bool png) {
    const std::optional<Bitmap> decoded = Bitmap::Decode(image);
    if (!decoded || (decoded->Width() <= most.first && decoded->Height() <= most.second)) {
        return image;
    }
    const double scale = std::min(static_cast<double>(most.first) / decoded->Width(),
                                  static_cast<double>(most.second) / decoded->Height());
    // Rounded down, so that the result never exceeds the limit; never below a pixel.
    const Vector2Int size{std::max(1, static_cast<int>(decoded->Width() * scale)),
                          std::max(1, static_cast<int>(decoded->Height() * scale))};
    const Bitmap scaled = decoded->Scaled(size);
    return png ? scaled.EncodePng() : scaled.EncodeJpeg();
}

}  // namespace

// The details.

ClanManagementDetailsScene::ClanManagementDetailsScene(StackRef stack, ClanForClient data)
    : Screen(stack, "Clan Management Details", "Edit Clan"), _data(std::move(data)) {}

void ClanManagementDetailsScene::Open(StackRef stack) {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!player || !player->ClanID) {
        AlertVM::DoPopup(stack, "You are not in a clan.");
        return;
    }
    Message::GetClanAsync(
        SignIn::AuthOpt(), *player->ClanID,
        WaitDialogVM::During(stack, "Loading...", "GetClan", [stack](Reply<std::optional<ClanForClient>> reply) {
            PushScreen<ClanManagementDetailsScene>(stack, reply.Require());
        }));
}

void ClanManagementDetailsScene::Build() {
    ScreenPage(Column(Section("Page", CardPanel(FormRow("Tagline", TextField(TaglineBox, "A line under the name")),
                                                FormRow("Link", TextField(LinkBox, "example.org")),
                                                FormRow("Bio", TextArea(BioBox, "What the clan is about", 6)))),
                      Section("Pictures", List(NavigationRow(ChangeImageBtn, "image", "Clan picture",
                                                             "Shown on the clan's page, at most 300x300"),
                                               NavigationRow(ChangeIconBtn, "shield", "Clan icon",
                                                             "Shown beside every member's name, at most 21x15"))),
                      Footer(PrimaryButton(SaveBtn, "Save")))
                   .Gap(Theme::kGroupGap));
    TaglineBox->SetText(_data.ClanData.Tagline);
    LinkBox->SetText(_data.ClanData.Link);
    BioBox->SetText(_data.ClanData.Bio);
    SaveBtn->Clicked.Add(*this, [this] { SaveClicked(); });
    ChangeImageBtn->Clicked.Add(*this, [this] { ChangeImage(false); });
    ChangeIconBtn->Clicked.Add(*this, [this] { ChangeImage(true); });
}

void ClanManagementDetailsScene::SaveClicked() {
    Message::UpdateClanAsync(
        SignIn::AuthOpt(), BioBox->Text(), TaglineBox->Text(), LinkBox->Text(),
        WaitDialogVM::During(Stack(), "Saving...", "UpdateClan", Bind([this](const Reply<>& reply) {
                                 if (reply.Is(ErrorTypes::StringTooLong)) {
                                     AlertVM::DoPopup(Stack(),
                                                      "Sorry, one of the entries you submitted "
                                                      "is too long.  Please shorten it and try "
                                                      "again");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 Close();
                             })));
}

std::string ClanManagementDetailsScene::PictureIntro() {
    const auto [width, height] = ClanData::ImageSize;
    return fmt::format(
        "Please pick an image you want to display on the clan page.  Please keep the image family-friendly.  The "
        "maximum dimensions of the image are {}x{}",
        width, height);
}

std::string ClanManagementDetailsScene::IconIntro() {
    const auto [width, height] = Clan::IconSize;
    return fmt::format(
        "Please pick an image you want to display next to each player in your clan. The maximum dimensions of the "
        "icon are {}x{}",
        width, height);
}

void ClanManagementDetailsScene::ChangeImage(bool icon) {
    const auto& request = icon ? Message::StoreClanIconAsync : Message::StoreClanImageAsync;
    const auto upload = Bind([this, icon, &request](Bytes image, Action done) {
        request(SignIn::AuthOpt(), FitWithin(std::move(image), icon ? Clan::IconSize : ClanData::ImageSize, icon),
                WaitDialogVM::During(
                    Stack(), icon ? "Uploading icon..." : "Uploading image...",
                    icon ? "StoreClanIcon" : "StoreClanImage", Bind([this, done](const Reply<>& reply) {
                        if (ImageChooserScene* chooser = GenericContainer().GetInChildren<ImageChooserScene>();
                            reply.Error && chooser && chooser->HandleError(reply)) {
                            return;
                        }
                        reply.ThrowIfError();
                        done();
                        Close();
                    })));
    });
    std::function<void(Action)> remove;
    if (icon ? _data.Clan.HasIcon() : _data.ClanData.HasImage()) {
        remove = Bind([this, icon, &request](Action done) {
            request(SignIn::AuthOpt(), std::nullopt,
                    WaitDialogVM::During(Stack(), icon ? "Deleting icon..." : "Deleting image...",
                                         icon ? "StoreClanIcon" : "StoreClanImage",
                                         Bind([this, done](const Reply<>& reply) {
                                             reply.ThrowIfError();
                                             done();
                                             Close();
                                         })));
        });
    }
    ShowDialog<ImageChooserScene>(GenericContainer(), Stack(), icon ? "Pick Icon" : "Pick Image",
                                  icon ? IconIntro() : PictureIntro(), kMaxImageBytes, upload, remove);
}

// Open or closed.

ClanManagementOpen::ClanManagementOpen(StackRef stack, ClanIDType clanID)
    : Screen(stack, "Clan Management Open", "Open or Close the Clan"), _clanID(clanID) {}

void ClanManagementOpen::Open(StackRef stack, ClanIDType clanID) {
    auto& scene = MakeScreen<ClanManagementOpen>(stack, clanID);
    scene.Refresh(scene.Bind([&scene] { scene.Push(); }));
}

void ClanManagementOpen::Build() {
    ScreenPage(CardPanel(Paragraph("While a clan is open, anyone may join it without an invitation, until it is full."),
                         Heading({StatusLabel, ""}),
                         Row(Spacer(), PrimaryButton(OpenClanBtn, "Open clan").WithIcon("lock_open"),
                             SecondaryButton(CloseClanBtn, "Close clan").WithIcon("lock"))));
    OpenClanBtn->Clicked.Add(*this, [this] { SetOpen(true); });
    CloseClanBtn->Clicked.Add(*this, [this] { SetOpen(false); });
}

void ClanManagementOpen::Refresh(Action cont) {
    Message::GetClanAsync(
        SignIn::AuthOpt(), _clanID,
        WaitDialogVM::During(Stack(), "Loading...", "GetClan",
                             Bind([this, cont](Reply<std::optional<ClanForClient>> reply) {
                                 const ClanForClient data = reply.Require();
                                 const std::optional<DateTime>& until = data.Clan.OpenUntil;
                                 StatusLabel->SetText(until ? "Status: Open until " + ToShortDateString(*until)
                                                            : std::string("Status: Closed"));
                                 OpenClanBtn->Owner().SetActive(!until);
                                 CloseClanBtn->Owner().SetActive(until.has_value());
                                 if (cont) {
                                     cont();
                                 }
                             })));
}

void ClanManagementOpen::SetOpen(bool open) {
    Message::SetClanOpenAsync(
        SignIn::AuthOpt(), _clanID, open,
        WaitDialogVM::During(
            Stack(), open ? "Opening clan..." : "Closing clan...", "SetClanOpen", Bind([this](const Reply<>& reply) {
                if (reply.Is(ErrorTypes::ClanFull)) {
                    AlertVM::DoPopup(Stack(), fmt::format("Cannot open clan because it's at or over {} players.  "
                                                          "If you have some clan members who are alts or who no "
                                                          "longer play, remove them to make room.",
                                                          Constants::MaxPlayersInClan));
                    return;
                }
                reply.ThrowIfError();
                Refresh({});
            })));
}

}  // namespace quorvel
