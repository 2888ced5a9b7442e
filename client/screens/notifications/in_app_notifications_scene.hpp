#pragma once

#include <functional>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/players/notifications.hpp"

namespace quorvel {

/// One notification: its subject, when it was sent, its text and the link it carries.
class InAppNotificationScene final : public Screen {
public:
    InAppNotificationScene(StackRef stack, InAppNotification notification, std::function<void()> postDelete);

    engine::LabelRef Subject, Body, DateLabel;
    engine::ButtonRef UrlBtn, DeleteButton, ChangeNotificationsBtn;

    /// Where the link leads: one of the game's own screens, or a web page. Anything else is no link.
    static bool IsFollowable(StackRef stack, const std::string& url);

private:
    void Build() override;
    void DeleteClicked();

    InAppNotification _notification;
    std::function<void()> _postDelete;
};

/// The notifications that the server keeps for the player, 30 to a page, newest first.
class InAppNotificationsScene final : public Screen {
public:
    static constexpr int NumPerPage = 30;

    explicit InAppNotificationsScene(StackRef stack);

    engine::ObjectRef MainContainer;
    engine::Handle<Paging> PagingContainer;
    engine::ButtonRef RefreshBtn, ChangeNotificationsBtn;

    /// Loads the first page and shows the list; opening it counts as having seen the notifications.
    static void Open(StackRef stack);

    void Refresh(int offset, std::function<void()> contOpt);
    void CreateRow(const InAppNotification& notification);

private:
    void Build() override;

    int _offset = 0;
    bool _pagerBuilt = false;
};

}  // namespace quorvel
