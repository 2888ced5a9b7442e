#include "shared/protocol/players/notifications.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/protocol/log_text.hpp"

namespace quorvel {
namespace {

using enum EmailSetting;
constexpr std::nullopt_t kNever = std::nullopt;

// ID, then the defaults for push, in-app and e-mail.
constexpr NotificationType kCatalogue[] = {
    {"YourTurn", true, kNever, After15, "Your Turn: It's your turn in a multi-player Quorvel Classic game"},
    {"GameInvite", true, kNever, On, "Game Invite: Someone has invited you to a multi-player Quorvel Classic game"},
    {"GameFinish", true, kNever, On, "Game Finish: You won a game, lost a game, your surrender was accepted"},
    {"FogGameFinish", true, true, On, "Fog Game: A fog game you played in finished"},
    {"TournamentInviteMD", true, kNever, On, "You were invited to a multi-day Quorvel Classic tournament"},
    {"TournamentInviteRT", true, kNever, Off, "You were invited to a real-time Quorvel Classic tournament"},
    {"TournamentEnd", true, true, On, "A tournament you were part of ended"},
    {"LadderRank", true, true, On, "You went up or down in a ladder you're a part of"},
    {"NewMail", true, kNever, On, "Someone sent you Quorvel mail"},
    {"NewFeatures", true, true, On, "Major new features were added to Quorvel"},
    {"ClanWarTimeslot", false, kNever, Off, "Clan War timeslot created that you're eligible to join", true},
    {"WonCoinLeaderboard", true, true, On, "Won a prize in the Coin Leaderboard"},
    {"RealTimeTournamentStarting", true, kNever, kNever, "A real-time tournament you joined is about to start"},
    {"Nudge", true, true, On, "Someone nudged you when you were being slow to play"},
    {"ClanInvite", true, true, On, "You were invited to join a clan"},
    {"BlogPost", false, true, Off, "There is a new post on the Quorvel Blog"},
    {"ForumWatch", true, true, On, "There is a new post to a forum thread you're watching"},
    {"CommunityLevelRecord", true, true, On, "Someone set a new record in a community level you made"},
    {"CommunityLevelRecordTaken", false, true, Off, "Someone took your record from you on a community level"},
    {"ComeBack", true, kNever, On, "Sent if we haven't seen you in a while"},
    {"Birthday", true, true, On, "Sent on your Quorvel account's birthday"},
};

constexpr NotificationType kAlwaysSent[] = {
    {"PushAlways", true, kNever, kNever},      {"InAppAlways", kNever, true, kNever},
    {"EmailAlways", kNever, kNever, On},       {"AllAlways", true, true, On},
    {"EmailAndInAppAlways", kNever, true, On},
};

[[noreturn]] void ThrowUnknownDestination() {
    throw std::invalid_argument("desttype");
}

JsonValue Differences(const NotificationType& type, const NotificationTypeSettings& choice) {
    JsonValue leaf = JsonValue::object();
    if (type.EmailDefault && type.EmailDefault != choice.Email) {
        leaf["e"] = static_cast<int>(choice.Email);
    }
    if (type.InAppDefault && type.InAppDefault != choice.InApp) {
        leaf["a"] = static_cast<int>(choice.InApp);
    }
    if (type.PushDefault && type.PushDefault != choice.Push) {
        leaf["p"] = static_cast<int>(choice.Push);
    }
    return leaf;
}

void SetUnlessEmpty(JsonValue& parent, std::string_view key, JsonValue object) {
    if (object.empty()) {
        JsonValueUtility::RemoveMember(parent, key);
    } else {
        JsonValueUtility::SetObject(parent, key, std::move(object));
    }
}

JsonValue ObjectOrEmpty(const JsonValue& parent, std::string_view key) {
    const JsonValue* member = JsonValueUtility::FindMember(parent, key);
    return member ? JsonValueUtility::AsObjectOrThrow(*member, key) : JsonValue::object();
}

}  // namespace

std::span<const NotificationType> NotificationType::All() {
    return kCatalogue;
}

const NotificationType& NotificationType::GetByID(std::string_view id) {
    for (const std::span<const NotificationType> table : {std::span<const NotificationType>(kAlwaysSent), All()}) {
        if (const auto found = std::ranges::find(table, id, &NotificationType::ID); found != table.end()) {
            return *found;
        }
    }
    throw std::out_of_range(fmt::format("No notification type {}", id));
}

bool NotificationType::IsEnabled(NotificationDestinationType destination) const {
    switch (destination) {
        case NotificationDestinationType::Email: return EmailDefault.has_value();
        case NotificationDestinationType::Push: return PushDefault.has_value();
        case NotificationDestinationType::InApp: return InAppDefault.has_value();
    }
    ThrowUnknownDestination();
}

NotificationTypeSettings NotificationTypeSettings::CreateDefaults(const NotificationType& type) {
    return {type.PushDefault.value_or(false), type.InAppDefault.value_or(false), type.EmailDefault.value_or(Off)};
}

EmailSetting NotificationTypeSettings::Get(NotificationDestinationType destination) const {
    switch (destination) {
        case NotificationDestinationType::Email: return Email;
        case NotificationDestinationType::Push: return Push ? On : Off;
        case NotificationDestinationType::InApp: return InApp ? On : Off;
    }
    ThrowUnknownDestination();
}

void NotificationTypeSettings::Set(NotificationDestinationType destination, EmailSetting value) {
    switch (destination) {
        case NotificationDestinationType::Email: Email = value; return;
        case NotificationDestinationType::Push: Push = value == On; return;
        case NotificationDestinationType::InApp: InApp = value == On; return;
    }
    ThrowUnknownDestination();
}

std::string NotificationTypeSettings::ToString() const {
    return fmt::format("push={} inApp={} email={}", LogText(Push), LogText(InApp), EnumName(Email));
}

NotificationSettings::NotificationSettings(const std::optional<std::string>& json)
    : _json(JsonValueUtility::Print(JsonValueUtility::ParseObjectOrEmpty(json))) {}

NotificationTypeSettings NotificationSettings::Get(const NotificationType& type,
                                                   const std::optional<std::string>& subParameter) const {
    Assert::Fatal(type.HasSubParameter == subParameter.has_value(), "sub");
    JsonValue leaf = ObjectOrEmpty(JsonValueUtility::Parse(_json), type.ID);
    if (subParameter) {
        leaf = ObjectOrEmpty(leaf, *subParameter);
    }
    const auto defaults = NotificationTypeSettings::CreateDefaults(type);
    return {
        .Push = JsonValueUtility::GetIntOr(leaf, "p", defaults.Push) == 1,
        .InApp = JsonValueUtility::GetIntOr(leaf, "a", defaults.InApp) == 1,
        .Email = static_cast<EmailSetting>(JsonValueUtility::GetIntOr(leaf, "e", static_cast<int>(defaults.Email)))};
}

void NotificationSettings::Set(const NotificationType& type, const NotificationTypeSettings& choice,
                               const std::optional<std::string>& subParameter) {
    Assert::Fatal(type.HasSubParameter == subParameter.has_value(), "sub");
    JsonValue root = JsonValueUtility::Parse(_json);
    if (subParameter) {
        JsonValue choices = ObjectOrEmpty(root, type.ID);
        SetUnlessEmpty(choices, *subParameter, Differences(type, choice));
        SetUnlessEmpty(root, type.ID, std::move(choices));
    } else {
        SetUnlessEmpty(root, type.ID, Differences(type, choice));
    }
    _json = JsonValueUtility::Print(root);
}

JsonValue InAppNotification::DataObject() const {
    return JsonValueUtility::ParseObjectOrEmpty(Data);
}

void InAppNotification::SetDataObject(const JsonValue& object) {
    Data = JsonValueUtility::Print(object);
}

}  // namespace quorvel
