#include "client/screens/account/notifications/notification_settings_scene.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The e-mail button says how soon the e-mail comes; one width keeps the row still as its text changes.
constexpr float kEmailButtonWidth = 160;

constexpr auto kNotificationSettingsSceneArea = "ChangeNotificationSettingsScene";

struct Destination {
    NotificationDestinationType Type;
    const char* Caption;
};

constexpr Destination kDestinations[] = {
    {NotificationDestinationType::Push, "Push Notification"},
    {NotificationDestinationType::InApp, "In-App Notification"},
    {NotificationDestinationType::Email, "E-Mail"},
};

void PaintEmailButton(Button& button, EmailSetting email) {
    button.SetText(ChangeNotificationSettingsScene::ToButtonText(email));
    Restyle(button, email == EmailSetting::Off ? SecondaryButton : PrimaryButton);
}

/// Sends one kind's choice. Only once the server has it does it become the player's: after a refusal the row is put
/// back as it was, `undo` turning the control back.
void Save(StackRef stack, const NotificationType& type, std::shared_ptr<NotificationTypeSettings> curr,
          NotificationTypeSettings before, std::shared_ptr<NotificationSettings> settings,
          const std::optional<std::string>& subParameter, Action undo, Action success) {
    Logging::Log(kNotificationSettingsSceneArea, "Setting notifs of {} to push={} inApp={} email={}", type.ID,
                 curr->Push, curr->InApp, EnumName(curr->Email));
    const auto onReply = [type, curr, before, settings, subParameter, undo = std::move(undo),
                          success = std::move(success)](const Reply<>& reply) {
        if (reply.Error) {
            *curr = before;
            if (undo) {
                undo();
            }
            reply.ThrowIfError();
        }
        settings->Set(type, *curr, subParameter);
        if (Player* player = SignIn::CurrentPlayerOpt()) {
            player->NotificationSettings = settings->Serialize();
        }
        SignInPersistence::UpdateIfSaved();
        if (success) {
            success();
        }
    };
    Message::SetNotificationSettingsAsync(
        SignIn::AuthOpt(), std::string(type.ID), curr->Push, curr->InApp, curr->Email, subParameter,
        WaitDialogVM::During(stack, "Changing notification setting...", "SetNotificationSettings", onReply));
}

}  // namespace

ChangeNotificationSettingsScene::ChangeNotificationSettingsScene(StackRef stack)
    : Screen(stack, "Change Notification Settings") {}

std::string ChangeNotificationSettingsScene::ToButtonText(EmailSetting email) {
    const int minutes = static_cast<int>(email);
    if (email == EmailSetting::Off) {
        return "Never";
    }
    if (email == EmailSetting::On) {
        return "Immediately";
    }
    return fmt::format("After {} minute{}", minutes, minutes == 1 ? "" : "s");
}

void ChangeNotificationSettingsScene::PromptForEmailSetting(StackRef stack,
                                                            std::function<void(EmailSetting)> callback) {
    static constexpr EmailSetting kOffered[] = {EmailSetting::Off, EmailSetting::On, EmailSetting::After5,
                                                EmailSetting::After15, EmailSetting::After30};
    std::vector<std::string> buttons;
    for (const EmailSetting email : kOffered) {
        buttons.push_back(ToButtonText(email));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(stack, "", std::move(buttons), [callback = std::move(callback)](int button) {
        if (button >= 0 && button < static_cast<int>(std::size(kOffered))) {
            callback(kOffered[button]);
        }
    });
}

std::string ChangeNotificationSettingsScene::HeaderText(bool serverSendsMail) {
    // A server that sends no mail offers no e-mail, and says so.
    return std::string(serverSendsMail ? "Quorvel can send Push Notifications to your device, E-Mails to your "
                                         "registered e-mail address, or deliver in-app notifications"
                                       : "Quorvel can send Push Notifications to your device, or deliver in-app "
                                         "notifications") +
           " which appear as a flashing icon in the app and on the website at " +
           RichTextUtility::Literal(ConfigurationVM::Settings().HttpRoot) +
           (serverSendsMail ? std::string() : std::string(".  This server sends no e-mail")) +
           ".  \n\nUse this page to configure what notifications you want to get and where you want to get them.";
}

void ChangeNotificationSettingsScene::Build() {
    const bool mobile = App().Profile.IsMobile();
    ScreenPage(Column(Paragraph({HeaderLabel, HeaderText(Deployment().ServerSendsMail)}),
                      List(SwitchRow(LocalNotificationsToggle, "Push notifications on this device"))
                          .As(LocalNotificationsRow)
                          .Hidden(!mobile),
                      Section("Notifications", Column().Gap(Theme::kItemGap).As(MainContainer)),
                      Section("Devices", Column().Gap(Theme::kItemGap).As(DevicesRepeater)).As(DevicesContainer))
                   .Gap(Theme::kGroupGap));
    LocalNotificationsToggle->ValueChanged.Add(*this, [this](bool on) { DeviceToggleChanged(on); });
    if (SignIn::IsSignedIn()) {
        AddAllRows();
    }
    Refresh();
    InitDevices();
}

void ChangeNotificationSettingsScene::AddAllRows() {
    _settings = std::make_shared<NotificationSettings>(SignIn::CurrentPlayer().NotificationSettings);
    for (const NotificationType& type : NotificationType::All()) {
        if (!type.HasSubParameter) {
            AddRow(Stack(), *MainContainer, type, std::string(type.Description), _settings, std::nullopt);
        }
    }
}

void ChangeNotificationSettingsScene::AddRow(StackRef stack, Object& parent, const NotificationType& notifType,
                                             const std::string& description,
                                             std::shared_ptr<NotificationSettings> currSettings,
                                             const std::optional<std::string>& subParameterOpt) {
    ButtonRef slideBtn;
    Handle<Icon> icon;
    Handle<PanelSlideAnimation> slide;
    ObjectRef body;
    const Node row =
        CardPanel(Row(Paragraph(RichTextUtility::Literal(description)).Grow(), Glyph(icon, "expand_more").Named("icon"))
                      .Clickable(slideBtn)
                      .Named("row"),
                  SlidingPanel(slide, Column().Gap(Theme::kItemGap).As(body).Named("body")))
            .Padding(Theme::kItemGap)
            .Named(fmt::format("Notification_{}{}", notifType.ID, subParameterOpt ? "_" + *subParameterOpt : ""));
    row.AddTo(parent);
    AddNotificationControls(stack, notifType, *body, std::move(currSettings), subParameterOpt);
    slide->ExpandOrCollapse(false, false);
    slideBtn->Clicked.Add(*slideBtn, [slide, icon] {
        if (!slide || !icon) {
            return;
        }
        const bool expand = !slide->IsExpanded();
        icon->SetName(expand ? "expand_less" : "expand_more");
        slide->ExpandOrCollapse(expand, true);
    });
}

void ChangeNotificationSettingsScene::AddNotificationControls(StackRef stack, const NotificationType& notifType,
                                                              Object& parent,
                                                              std::shared_ptr<NotificationSettings> currSettings,
                                                              const std::optional<std::string>& subParameterOpt) {
    Assert::Fatal(notifType.HasSubParameter == subParameterOpt.has_value(), "sub");
    const auto curr = std::make_shared<NotificationTypeSettings>(currSettings->Get(notifType, subParameterOpt));
    for (const Destination& destination : kDestinations) {
        if (!notifType.IsEnabled(destination.Type)) {
            continue;
        }
        if (destination.Type == NotificationDestinationType::Email && !Deployment().ServerSendsMail) {
            continue;
        }
        if (destination.Type == NotificationDestinationType::Email) {
            ButtonRef emailBtn;
            // Each destination stands on a line of its own, its caption on the left and its control on the right.
            ListRow(Line(destination.Caption).Grow(),
                    PrimaryButton(emailBtn, "").Small().Named("emailBtn").Width(kEmailButtonWidth))
                .AddTo(parent);
            PaintEmailButton(*emailBtn, curr->Email);
            emailBtn->Clicked.Add(
                *emailBtn, [stack, &notifType, curr, currSettings, subParameterOpt, button = emailBtn] {
                    PromptForEmailSetting(
                        stack, [stack, &notifType, curr, currSettings, subParameterOpt, button](EmailSetting chosen) {
                            const NotificationTypeSettings before = *curr;
                            curr->Email = chosen;
                            Save(stack, notifType, curr, before, currSettings, subParameterOpt, {}, [button, curr] {
                                if (button) {
                                    PaintEmailButton(*button, curr->Email);
                                }
                            });
                        });
                });
            continue;
        }
        ToggleRef toggle;
        ListRow(Line(destination.Caption).Grow(), SwitchRow(toggle)).AddTo(parent);
        toggle->SetIsOnSilently(curr->Get(destination.Type) == EmailSetting::On);
        const NotificationDestinationType type = destination.Type;
        toggle->ValueChanged.Add(
            *toggle, [stack, &notifType, curr, currSettings, subParameterOpt, type, handle = toggle](bool on) {
                const NotificationTypeSettings before = *curr;
                curr->Set(type, on ? EmailSetting::On : EmailSetting::Off);
                Save(stack, notifType, curr, before, currSettings, subParameterOpt,
                     [handle, before, type] {
                         if (handle) {
                             handle->SetIsOnSilently(before.Get(type) == EmailSetting::On);
                         }
                     },
                     {});
            });
    }
}

void ChangeNotificationSettingsScene::Refresh() {
    _settingValues = true;
    try {
        const bool on =
            PushNotifications::HasDeviceToken() && SignIn::IsSignedIn() && PushNotifications::CurrentDeviceEnabled();
        LocalNotificationsToggle->SetIsOn(on);
        Logging::Log(kNotificationSettingsSceneArea, "Starting main notif toggle to {} {}", on,
                     PushNotifications::DebugString());
    } catch (...) {
        _settingValues = false;
        throw;
    }
    _settingValues = false;
}

void ChangeNotificationSettingsScene::DeviceToggleChanged(bool on) {
    if (_settingValues) {
        return;
    }
    Logging::Log(kNotificationSettingsSceneArea, "Value changed to {}, {}", on, PushNotifications::DebugString());
    if (!PushNotifications::HasDeviceToken()) {
        AlertVM::DoPopup(Stack(),
                         "Sorry, your device was not recognized for notifications.  Please try again later "
                         "or contact support for assistance");
        Refresh();
        return;
    }
    if (on) {
        PushNotifications::EnablePushNotifications(Stack());
        return;
    }
    Message::RemovePushNotificationDeviceAsync(
        SignIn::AuthOpt(), PushNotifications::PushNotificationDeviceString(), true,
        WaitDialogVM::During(Stack(), "Disabling notifications...", "ChangePushNotifications",
                             Bind([this](const Reply<>& reply) {
                                 SignInUtility::RefreshPlayer(Stack(), Bind([this] { Refresh(); }));
                                 reply.ThrowIfError();
                             })));
}

void ChangeNotificationSettingsScene::InitDevices() {
    DevicesContainer->SetActive(SignIn::IsSignedIn());
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const auto devices = SignIn::CurrentPlayer().PushNotificationDevices();
    if (devices.empty()) {
        Caption("None").AddTo(*DevicesRepeater);
        return;
    }
    for (const auto& [pushString, device] : devices) {
        ButtonRef remove;
        ObjectRef row;
        ListRow(Line(RichTextUtility::Literal(device.DeviceName) + (device.Disabled ? " (disabled)" : "")).Grow(),
                DangerButton(remove, "Remove").Small())
            .As(row)
            .AddTo(*DevicesRepeater);
        remove->Clicked.Add(*this, [this, pushString, row] {
            Message::RemovePushNotificationDeviceAsync(
                SignIn::AuthOpt(), pushString, false,
                WaitDialogVM::During(Stack(), "Removing...", "RemovePushNotificationDevice",
                                     Bind([pushString, row](const Reply<>& reply) {
                                         reply.ThrowIfError();
                                         if (Player* player = SignIn::CurrentPlayerOpt()) {
                                             auto kept = player->PushNotificationDevices();
                                             kept.erase(pushString);
                                             player->SetPushNotificationDevices(kept);
                                         }
                                         SignInPersistence::UpdateIfSaved();
                                         if (row) {
                                             row->Destroy();
                                         }
                                     })));
        });
    }
}

}  // namespace quorvel
