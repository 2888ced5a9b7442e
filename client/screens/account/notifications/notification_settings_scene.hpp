#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/players/notifications.hpp"

namespace quorvel {

/// For each kind of notification: whether it comes as a push notification, in the app and by e-mail, and how late
/// the e-mail comes. Also this device's push notifications and the list of devices that get them. Every change is
/// saved at once, one kind to a request.
class ChangeNotificationSettingsScene final : public Screen {
public:
    explicit ChangeNotificationSettingsScene(StackRef stack);

    engine::LabelRef HeaderLabel;
    engine::ObjectRef MainContainer, LocalNotificationsRow, DevicesContainer, DevicesRepeater;
    engine::ToggleRef LocalNotificationsToggle;

    /// One collapsible row for a kind. Its choices live in `currSettings`, which the caller shares between its rows.
    static void AddRow(StackRef stack, engine::Object& parent, const NotificationType& notifType,
                       const std::string& description, std::shared_ptr<NotificationSettings> currSettings,
                       const std::optional<std::string>& subParameterOpt);
    static void AddNotificationControls(StackRef stack, const NotificationType& notifType, engine::Object& parent,
                                        std::shared_ptr<NotificationSettings> currSettings,
                                        const std::optional<std::string>& subParameterOpt);
    static std::string ToButtonText(EmailSetting email);
    /// What the page says it can send, e-mail only where the server sends it.
    static std::string HeaderText(bool serverSendsMail);
    static void PromptForEmailSetting(StackRef stack, std::function<void(EmailSetting)> callback);

    void Refresh();

private:
    void Build() override;
    void AddAllRows();
    void InitDevices();
    void DeviceToggleChanged(bool on);

    bool _settingValues = false;
    std::shared_ptr<NotificationSettings> _settings;
};

}  // namespace quorvel
