#include "client/screens/notifications/in_app_notifications_scene.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "client/screens/settings/settings_openers.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The mark of an unread row.
constexpr Color kUnreadHighlight = Theme::kUnreadRow;
/// The row's two buttons take one width, so that the actions of every row line up.
constexpr float kRowButtonWidth = 80;

}  // namespace

InAppNotificationScene::InAppNotificationScene(StackRef stack, InAppNotification notification,
                                               std::function<void()> postDelete)
    : Screen(stack, "In App Notification", "Notification"),
      _notification(std::move(notification)),
      _postDelete(std::move(postDelete)) {}

// A notification's link is the server's text, so it opens only as a screen of the game or a web page: any other
// kind of address never reaches the system.
bool InAppNotificationScene::IsFollowable(StackRef stack, const std::string& url) {
    return Utility::IsSafeServerLink(stack, url);
}

void InAppNotificationScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               CardPanel(Heading({Subject, RichTextUtility::Literal(_notification.Subject)}),
                         Caption({DateLabel, "Sent " + ToString(_notification.Created)}), Paragraph({Body, ""}),
                         Wrap(PrimaryButton(UrlBtn, "View").WithIcon("open_in_new"),
                              SecondaryButton(ChangeNotificationsBtn, "Notification settings").WithIcon("tune"),
                              DangerButton(DeleteButton, "Delete").WithIcon("delete")))
                   .Gap(Theme::kItemGap));
    ChangeNotificationsBtn->Clicked.Add(*this, [this] { Open::NotificationSettings(Stack()); });
    const JsonValue data = _notification.DataObject();
    if (JsonValueUtility::FindMember(data, "Body")) {
        Body->SetText(RichTextUtility::Literal(JsonValueUtility::GetStringOrThrow(data, "Body")));
    }
    Body->Owner().SetActive(!Body->Text().empty());
    const JsonValue* url = JsonValueUtility::FindMember(data, "Url");
    const std::string address = url ? JsonValueUtility::GetStringOrThrow(data, "Url") : std::string();
    UrlBtn->Owner().SetActive(url && IsFollowable(Stack(), address));
    if (UrlBtn->Owner().IsActiveSelf()) {
        UrlBtn->SetText(JsonValueUtility::GetStringOr(data, "UrlText", "View"));
        UrlBtn->Clicked.Add(*this, [this, address] { Utility::FollowLink(Stack(), address); });
    }
    DeleteButton->Clicked.Add(*this, [this] { DeleteClicked(); });
    if (_notification.Unread) {
        Message::AcknowledgeInAppNotificationsAsync(SignIn::AuthOpt(), {_notification.ID},
                                                    [](const Reply<void>& reply) { reply.ThrowIfError(); });
    }
}

void InAppNotificationScene::DeleteClicked() {
    Message::DeleteInAppNotificationAsync(
        SignIn::AuthOpt(), _notification.ID,
        WaitDialogVM::During(Stack(), "Deleting...", "DeleteInAppNotification", Bind([this](const Reply<void>& reply) {
                                 if (!reply.Is(ErrorTypes::InAppNotificationKeyNotFound)) {
                                     reply.ThrowIfError();
                                 }
                                 const auto postDelete = _postDelete;
                                 StackOf(Stack()).Pop(GetScene());
                                 if (postDelete) {
                                     postDelete();
                                 }
                             })));
}

InAppNotificationsScene::InAppNotificationsScene(StackRef stack)
    : Screen(stack, "In App Notifications", "Notifications") {}

void InAppNotificationsScene::Open(StackRef stack) {
    InAppNotificationsScene& screen = MakeScreen<InAppNotificationsScene>(stack);
    screen.Refresh(0, screen.Bind([&screen] {
        screen.Push();
        MessageExtrasVM::Get().ResetUnreadMailFlag();
    }));
}

void InAppNotificationsScene::Build() {
    ScreenPage(
        HeaderTools(IconButton(RefreshBtn, "refresh"), TopRightControlPlaceholder()),
        Subheader(
            Row(Spacer(), SecondaryButton(ChangeNotificationsBtn, "Notification settings").Small().WithIcon("tune"))),
        Column(Column().Gap(Theme::kItemGap).As(MainContainer), Embed(PagingContainer)).Gap(Theme::kGroupGap));
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(_offset, {}); });
    ChangeNotificationsBtn->Clicked.Add(*this, [this] { Open::NotificationSettings(Stack()); });
}

void InAppNotificationsScene::Refresh(int offset, std::function<void()> contOpt) {
    _offset = offset;
    Message::GetInAppNotificationsAsync(
        SignIn::AuthOpt(), offset, NumPerPage,
        WaitDialogVM::During(
            Stack(), "Getting notifications...", "GetInAppNotifications",
            Bind([this, offset, contOpt = std::move(contOpt)](Reply<std::optional<GetInAppNotificationsReturn>> reply) {
                GetInAppNotificationsReturn page = std::move(reply.Require());
                if (!std::exchange(_pagerBuilt, true)) {
                    PagingContainer->Init(Stack(), "Notifications", offset, page.Total, NumPerPage,
                                          Bind([this](int newOffset) { Refresh(newOffset, {}); }));
                }
                std::ranges::stable_sort(page.Notifications, std::greater<>(), [](const InAppNotification& n) {
                    return SharedUtility::MillisecondsSinceEpoch(n.Created);
                });
                MainContainer->DestroyChildren();
                for (const InAppNotification& notification : page.Notifications) {
                    CreateRow(notification);
                }
                if (page.Notifications.empty()) {
                    EmptyState("notifications_none", "No notifications", "Messages for you will show here.")
                        .Named("NoneLabel")
                        .AddTo(*MainContainer);
                }
                if (contOpt) {
                    contOpt();
                }
            })));
}

void InAppNotificationsScene::CreateRow(const InAppNotification& notification) {
    ObjectRef row, unread;
    ButtonRef view, remove;
    Overlay(Blank("unreadHighlight").Background(kUnreadHighlight).Radius(Theme::kPanelRadius).As(unread),
            // The whole subject wraps, since a phone's row leaves room for only a few words of it on one line.
            Row(Paragraph(RichTextUtility::Literal(notification.Subject)).Tint(Theme::kStrongText).Grow(),
                PrimaryButton(view, "View").Small().Named("viewBtn").MinWidth(kRowButtonWidth),
                DangerButton(remove, "Delete").Small().Named("delBtn").MinWidth(kRowButtonWidth))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown))
        .Background(Theme::kSurface)
        .Border(Theme::kBorder)
        .Radius(Theme::kPanelRadius)
        .Named("row")
        .As(row)
        .AddTo(*MainContainer);
    unread->SetActive(notification.Unread);
    view->Clicked.Add(*this, [this, notification, unread, row] {
        unread->SetActive(false);
        PushScreen<InAppNotificationScene>(Stack(), notification, Bind([row] {
                                               if (row) {
                                                   row->Destroy();
                                               }
                                           }));
    });
    remove->Clicked.Add(*this, [this, id = notification.ID, row, remove] {
        remove->SetInteractable(false);
        remove->SetText("...");
        Message::DeleteInAppNotificationAsync(
            SignIn::AuthOpt(), id, Bind([row, remove](const Reply<void>& reply) {
                if (!reply.Error || reply.Is(ErrorTypes::InAppNotificationKeyNotFound)) {
                    row->Destroy();
                    return;
                }
                remove->SetInteractable(true);
                remove->SetText("Delete");
                reply.ThrowIfError();
            }));
    });
}

}  // namespace quorvel
