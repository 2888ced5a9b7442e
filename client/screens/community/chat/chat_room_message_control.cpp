/*
 * Draws one chat room message and, on a click on its sender, that player's card. The message's
 * Build fills the widgets once from its copy of the message, then picks what the button under the
 * text does: fill a gift request, follow a link, or stay hidden. A click on the name closes the
 * card opened before and makes a new one, whose profile view model calls LiveRefresh as data
 * arrives. The open card and the time-out length a moderator picked live in a state shared by the
 * messages of a run.
 */
#include "client/screens/community/chat/chat_room_message_control.hpp"

#include "client/chat/messages/chat_bubble.hpp"
#include "client/chat/messages/chat_message_text.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A click on the sender this soon after a long press belongs to the press.
constexpr TimeSpan kClickAfterLongTap = TimeSpan::FromSeconds(3);
/// What the address of a message that asks the clan for an Idle gift holds, followed by the request's number.
constexpr std::string_view kClanRequestMarker = "/Idle/ClanRequest?ID=";

/// The number that follows the last marker; throws when no digit does.
std::int64_t ClanRequestID(const std::string& url) {
    // The marker must be in the address, which Build checks before it wires the button. An address
    // ending in "ID=57&x=1" gives 57, since reading stops at the first character that is not a
    // digit.
    const std::size_t start = url.rfind(kClanRequestMarker) + kClanRequestMarker.size();
    std::size_t end = start;
    while (end < url.size() && url[end] >= '0' && url[end] <= '9') {
        ++end;
    }
    return SharedUtility::ParseLong(url.substr(start, end - start));
}

/// A link that came with a message opens only our own screens and web pages.
bool IsSafeLink(StackRef stack, const std::string& url) {
    const std::string lower = ToLower(url);
    for (const std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (lower.starts_with(scheme)) {
            return true;
        }
    }
    // Anything without one of the three schemes has to be an address the shell can parse. An empty
    // result hides the button rather than showing one that leads nowhere.
    return !Shell().ParseUrl(stack, url, false).empty();
}

// One per run, not per message: it lets a click on one message close the card opened from another,
// and carries a moderator's chosen time-out from card to card, starting at 15 minutes.
struct PopupState {
    TimeSpan TimeoutDuration = TimeSpan::FromMinutes(15);
    Handle<ChatRoomPlayerPopup> Instance;
};

PopupState& Popups() {
    return RunState<PopupState>();
}

}  // namespace

ChatRoomMessageControl::ChatRoomMessageControl(StackRef stack, ChatRoomMessage msg, Object& genericContainer,
                                               bool isModerator)
    : _stack(stack), _msg(std::move(msg)), _genericContainer(genericContainer), _isModerator(isModerator) {}

// Content comes first, because it creates the widgets that the rest of the method fills and wires.
void ChatRoomMessageControl::Build() {
    Content(
        Column(Row(Line(PlayerName).Bold().MaxLines(1).Grow()).As(LeftCol),
               ChatBubble::Panel(
                   Column(Paragraph(Message), SecondaryButton(ViewBtn, "View").Small().Hidden()).Gap(Theme::kTightGap),
                   BubbleImage))
            .Gap(Theme::kTightGap));
    Owner().Add<LongTapDetector>([this] { LongTapped(); });
    // Only the name row opens the card, while a long press counts anywhere on the message. The two
    // can overlap on the name, which is why OnPointerClick looks at the time of the last press.
    LeftCol->Add<ClickEventTrigger>([this] { OnPointerClick(); });
    if (_msg.FromPlayerInfo) {
        const std::string name =
            _msg.FromPlayerInfo->Name.empty() ? std::string("(unnamed)") : Utility::Censor(_msg.FromPlayerInfo->Name);
        // The length is taken after censoring and in UTF-16 units: a name of 20 units is shown
        // whole, one of 21 is shortened. Literal keeps markup typed into a name from being read as
        // formatting.
        PlayerName->SetText(RichTextUtility::Literal(
            Utf16Length(name) > kLongestName ? SharedUtility::Ellipse(name, kLongestName) : name));
    } else {
        // A message without sender details has no name to show, so the whole row goes and only the
        // bubble is left.
        LeftCol->SetActive(false);
    }
    SetMessageText(_msg);
    if (_msg.Type != ChatRoomMessageType::PlayerSentMessage) {
        // Wraps the text already on the label, so it has to follow SetMessageText, which would
        // replace the tags.
        Message->SetText("<b><i>" + Message->Text() + "</i></b>");
    }
    if (_msg.FromPlayerInfo && _msg.FromPlayerInfo->ColorOpt) {
        ChatBubble::Paint(*BubbleImage, *Message, *_msg.FromPlayerInfo->ColorOpt);
    }
    // Tested before the plain link, which would otherwise claim a request's address if the shell
    // can parse it. A reader who is signed out skips this branch and gets at most an ordinary
    // link.
    if (SignIn::IsSignedIn() && _msg.Url && ContainsText(*_msg.Url, kClanRequestMarker)) {
        ViewBtn->Owner().SetActive(true);
        ViewBtn->SetText("Gift");
        // The player's own request still shows the button, but disabled and with no handler, so
        // nobody fills their own.
        if (_msg.FromPlayerID && _msg.FromPlayerID == SignIn::PlayerIDOrNull()) {
            ViewBtn->SetInteractable(false);
        } else {
            ViewBtn->Clicked.Add(*this, [this] { FillRequestClicked(); });
        }
    } else if (_msg.Url && IsSafeLink(_stack, *_msg.Url)) {
        ViewBtn->Owner().SetActive(true);
        Utility::MakeLink(*ViewBtn, _stack, *_msg.Url);
    }
}

// Reached only through the handler that Build adds, so the address is known to be there and to
// hold the marker.
void ChatRoomMessageControl::FillRequestClicked() {
    // The Idle mode checks the open level, finds the request and fills it; without it the player is told so.
    Open::FillClanRequest(_stack, ClanRequestID(*_msg.Url), Bind([this](bool filledNow) {
                              // Runs when the answer arrives, not at the click. The button goes
                              // dead in both cases; the exclamation mark tells a request filled by
                              // this click from one that was not.
                              ViewBtn->SetInteractable(false);
                              ViewBtn->SetText(filledNow ? "Filled!" : "Filled");
                          }));
}

// Takes the message as a parameter instead of reading the stored one. The sender's colour goes
// along where known, and nullopt stands for a sender without details or without a colour.
void ChatRoomMessageControl::SetMessageText(const ChatRoomMessage& msg) {
    ChatMessageText::Addresses(_stack, msg.Message, msg.FromPlayerInfo ? msg.FromPlayerInfo->ColorOpt : std::nullopt)
        .ShowOn(*Message);
}

void ChatRoomMessageControl::MarkDeleted() {
    Message->SetText("<b><i>-- deleted --</i></b>");
    // The links belong to the text just replaced, so they are emptied with it; otherwise the
    // addresses of the deleted message would stay behind the new text.
    if (auto* links = Message->Owner().Get<ExternalRichTextLink>()) {
        links->Links.clear();
    }
    ViewBtn->Owner().SetActive(false);
}

void ChatRoomMessageControl::LongTapped() {
    LoggingVM::Log("ChatRoomMessagecontrol", "LongTapped");
    // A room's text mentions nothing on a map: the reader reads it as it was sent.
    _copy.Copy(*this, BubbleImage, _msg.Message);
    _lastLongTapped = TimeZk::UtcNow();
}

void ChatRoomMessageControl::OnPointerClick() {
    // The card dereferences the sender's ID without a check, so a message without one must never
    // open it.
    if (!_msg.FromPlayerID || !_genericContainer) {
        return;
    }
    // After a press at 12:00:00 a click at 12:00:02 is ignored, and one at 12:00:03 opens the
    // card, as the comparison is strict.
    if (_lastLongTapped && TimeZk::UtcNow() - *_lastLongTapped < kClickAfterLongTap) {
        return;
    }
    LoggingVM::Log("ChatRoomMessagecontrol", "OnPointerClick");
    // Keeps at most one card open, whichever message it came from.
    if (Popups().Instance) {
        Popups().Instance->CloseDialog();
    }
    ChatRoomPlayerPopup& popup = MakeDialog<ChatRoomPlayerPopup>(*_genericContainer, _stack, *this, _isModerator);
    Popups().Instance = popup;
    popup.SetPosition = false;
    popup.StartDialog();
    popup.PlaceAt(LeftCol->RectTransform().ScreenRect().Center(), {1, 1});
}

// The sender's card.

ChatRoomPlayerPopup::ChatRoomPlayerPopup(StackRef stack, ChatRoomMessageControl& parent, bool isModerator)
    : Dialog(stack), _parent(parent), _msg(parent.Shown()), _isModerator(isModerator) {}

// Defined here because the header only declares MiniProfileVM, and the unique_ptr needs the
// complete type to delete it.
ChatRoomPlayerPopup::~ChatRoomPlayerPopup() = default;

TimeSpan& ChatRoomPlayerPopup::TimeoutDuration() {
    return Popups().TimeoutDuration;
}

void ChatRoomPlayerPopup::Build() {
    DialogWindow("Player",
                 Row(MiniProfile::Portrait(ProfileImage),
                     Column(Row().Gap(Theme::kTightGap).As(PlayerNameAndInfo), Caption(TimestampLabel))
                         .Gap(Theme::kItemGap)
                         .Grow())
                     .Gap(Theme::kGroupGap),
                 Caption(TaglineLabel).MaxLines(4),
                 Row(Caption("Time out for"), SecondaryButton(TimeoutDurationBtn).Small(), Spacer(),
                     DangerButton(TimeoutBtn, "Time out").Small())
                     .Gap(Theme::kItemGap)
                     .As(TimeoutRow)
                     .Hidden(),
                 Actions(PrimaryButton(ViewFullProfileBtn, "View full profile").Hidden()))
        .Width(Theme::kCompactDialogWidth);
    TimestampLabel->SetText(RichTextUtility::Literal("Chat sent: " + ToString(_msg.Date.ToLocalTime())));
    const PlayerIDType playerID = *_msg.FromPlayerID;
    // Missing details become a default record, so the card can still be built from the ID alone.
    const PlayerInfo2 player = _msg.FromPlayerInfo.value_or(PlayerInfo2{});
    if (player.Level > 0) {
        MiniProfile::AddLevelLabel(*PlayerNameAndInfo, player.Level, MiniProfile::kCardNameSize);
    }
    MiniProfile::AddClanOpt(Stack(), player.ClanOpt, *PlayerNameAndInfo);
    MiniProfile::AddCardNameLabel(*PlayerNameAndInfo, player.Name);
    // The compact record's `Reserved` is the sender's membership.
    if (player.Reserved) {
        MiniProfile::AddMemberIcon(*PlayerNameAndInfo);
    }
    if (ConfigurationVM::Settings().IsPlayerBlacklisted(playerID)) {
        MiniProfile::AddBlacklistIcon(*PlayerNameAndInfo);
    }
    ViewFullProfileBtn->Clicked.Add(*this, [this, playerID] {
        Open::FullProfile(Stack(), playerID);
        CloseDialog();
    });
    // The row was laid out hidden; its buttons get their text and handlers only for a moderator.
    if (_isModerator) {
        TimeoutRow->SetActive(true);
        InitTimeout();
    }
    MiniVM = std::make_unique<MiniProfileVM>(playerID, player.Name, player.Name, player.Level, false,
                                             Bind([this] { LiveRefresh(); }), false);
    // Shows what the view model holds already; later arrivals come through the bound callback.
    LiveRefresh();
}

void ChatRoomPlayerPopup::LiveRefresh() {
    // MiniVM stays null until its constructor has returned in Build, so a callback made from
    // inside it ends here.
    if (!TaglineLabel || !MiniVM) {
        return;
    }
    TaglineLabel->SetText(RichTextUtility::Literal(Utility::Censor(MiniVM->TagLineText)));
    const std::optional<Profile>& profile = MiniVM->Profile();
    // A player who wrote no tag line has none, rather than a label with nothing after it.
    TaglineLabel->Owner().SetActive(!profile || !Trim(profile->Tagline.value_or("")).empty());
    ViewFullProfileBtn->Owner().SetActive(profile.has_value());
    if (profile) {
        if (profile->HasPhoto()) {
            ImageUtility::SetSpriteFromUrl(
                *ProfileImage, profile->PhotoUrl(ConfigurationVM::Settings().DynamicCDNHttpRoot, MiniVM->PlayerID,
                                                 ProfilePhotoSize::InGamePopOut));
        }
        // This method can run several times for one card, so the earlier flag is removed before
        // another is added to the row.
        if (FlagImage) {
            FlagImage->Owner().Destroy();
        }
        if (Object* flag =
                MiniProfile::TryCreateFlagImage(profile->Country, profile->CountryDisplay, *PlayerNameAndInfo)) {
            FlagImage = flag->Require<engine::Image>();
        }
    }
    ErrorHandlerVM::SetMarker1("PlayerPopup.LiveRefresh.end");
}

void ChatRoomPlayerPopup::InitTimeout() {
    const auto label = [](TimeSpan span) { return SharedUtility::TurnForFriendlyString(span, true, true); };
    TimeoutDurationBtn->SetText(label(TimeoutDuration()));
    TimeoutDurationBtn->Clicked.Add(*this, [this, label] {
        std::vector<Node> options;
        for (const TimeSpan span : {TimeSpan(), TimeSpan::FromMinutes(1), TimeSpan::FromMinutes(5),
                                    TimeSpan::FromMinutes(15), TimeSpan::FromMinutes(30), TimeSpan::FromHours(1),
                                    TimeSpan::FromHours(6), TimeSpan::FromHours(12), TimeSpan::FromHours(24)}) {
            // A choice is written to the shared value as well as the button, so the next card
            // starts from it.
            options.push_back(PromptFromList::CreateButton(label(span), std::nullopt, Bind([this, span, label] {
                                                               TimeoutDuration() = span;
                                                               TimeoutDurationBtn->SetText(label(span));
                                                           })));
        }
        // The list is attached beside the card, under the same parent, and under the card itself
        // only when it has no parent.
        PromptFromList::Create(Owner().Parent() ? *Owner().Parent() : Owner(), Stack())
            .Init("Choose duration to time out for", std::move(options));
    });
    TimeoutBtn->Clicked.Add(*this, [this] { TimeoutClicked(); });
}

void ChatRoomPlayerPopup::TimeoutClicked() {
    // The duration is read at the click, so it is the one last picked from the list.
    Message::ChatRoomTimeoutAsync(
        SignIn::AuthOpt(), _msg.ChatRoomID, *_msg.FromPlayerID, TimeoutDuration(),
        WaitDialogVM::During(Stack(), "Timing out...", "ChatRoomTimeout", Bind([this](const Reply<>& reply) {
                                 // A refusal leaves the card open behind the alert. Any other
                                 // error throws before CloseDialog, so the card closes only after
                                 // a success.
                                 if (reply.Is(ErrorTypes::PermissionDenied)) {
                                     AlertVM::DoPopup(Stack(), "You do not have permission to timeout");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 CloseDialog();
                             })));
}

}  // namespace quorvel
