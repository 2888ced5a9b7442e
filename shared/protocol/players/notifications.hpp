#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

enum class NotificationDestinationType : std::int32_t { Email = 1, Push, InApp };

/// The "after" values are minutes of delay.
enum class EmailSetting : std::int32_t { Off = -1, On = 0, After5 = 5, After15 = 15, After30 = 30, After60 = 60 };

/// One kind of notification. It can go only to the destinations for which it has a default.
struct NotificationType {
    std::string_view ID;
    std::optional<bool> PushDefault;
    std::optional<bool> InAppDefault;
    std::optional<EmailSetting> EmailDefault;
    std::string_view Description;
    bool HasSubParameter = false;  ///< It keeps a choice for each of several things, such as time slots.

    /// The kinds that a player can choose for, in the order of the settings screen.
    static std::span<const NotificationType> All();
    /// Also knows the kinds that are always sent. Throws std::out_of_range for any other.
    static const NotificationType& GetByID(std::string_view id);

    bool IsEnabled(NotificationDestinationType destination) const;
};

/// A player's choice for one kind.
struct NotificationTypeSettings {
    bool Push = false;
    bool InApp = false;
    EmailSetting Email = EmailSetting::Off;

    static NotificationTypeSettings CreateDefaults(const NotificationType& type);

    /// Every destination seen as an e-mail setting: the other two are only ever `On` or `Off`.
    EmailSetting Get(NotificationDestinationType destination) const;
    void Set(NotificationDestinationType destination, EmailSetting value);

    std::string ToString() const;
    bool operator==(const NotificationTypeSettings&) const = default;
};

/// All of a player's choices, as JSON that holds only what differs from the defaults.
class NotificationSettings {
public:
    explicit NotificationSettings(const std::optional<std::string>& json = std::nullopt);

    const std::string& Serialize() const { return _json; }

    /// A sub-parameter must be given exactly for the kinds that have them.
    NotificationTypeSettings Get(const NotificationType& type,
                                 const std::optional<std::string>& subParameter = std::nullopt) const;
    void Set(const NotificationType& type, const NotificationTypeSettings& choice,
             const std::optional<std::string>& subParameter = std::nullopt);

private:
    std::string _json;
};

struct InAppNotification {
    DateTime Created;
    std::optional<std::string> Data;  ///< A JSON object.
    std::int64_t ID = 0;
    PlayerIDType PlayerID;
    std::optional<std::string> Prereqs;
    std::string Subject;
    bool Unread = false;

    JsonValue DataObject() const;
    void SetDataObject(const JsonValue& object);

    void Fields(auto& io) {
        io("Created", Created);
        io("Data", Data);
        io("ID", ID);
        io("PlayerID", PlayerID);
        io("Prereqs", Prereqs);
        io("Subject", Subject);
        io("Unread", Unread);
    }
};

struct GetInAppNotificationsReturn {
    std::vector<InAppNotification> Notifications;
    int Total = 0;  ///< How many the server holds in all.

    void Fields(auto& io) {
        io("Notifications", Notifications);
        io("Total", Total);
    }
};

}  // namespace quorvel
