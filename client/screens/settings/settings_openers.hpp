#pragma once

#include <functional>

#include "client/platform/openers/opener.hpp"

/// The account's editors, which the settings screen opens. Each calls `changed` once it has saved.
namespace quorvel::Open {

inline constexpr Opener<std::function<void()> /*changed*/> ChangeName{"Changing your name"};
inline constexpr Opener<bool /*alternate*/, std::function<void()> /*changed*/> ChangeColor{"Changing your colour"};
inline constexpr Opener<std::function<void()> /*changed*/> ChangeEmail{"Changing your e-mail"};
inline constexpr Opener<std::function<void()> /*changed*/> ChangePassword{"Changing your password"};
inline constexpr Opener<std::function<void()> /*changed*/> ChangeVacation{"Taking a vacation"};
inline constexpr Opener<> NotificationSettings{"The notification settings"};
inline constexpr Opener<> DeleteAccount{"Deleting your account"};

}  // namespace quorvel::Open
