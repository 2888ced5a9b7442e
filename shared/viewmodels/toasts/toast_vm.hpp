#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/protocol/progress/toasts.hpp"

/// Applies what the server says of the player's points, level and coins, and has its notices shown.
namespace quorvel::ToastVM {

/// Whether the open game is loading or playing back its latest turn. Toasts wait for as long as it says so; it is
/// asked later, so it must say no once that game has closed.
using IsBusy = std::function<bool()>;

/// `pointsUpdatedOpt` redraws the player's level, points and coins.
void Init(std::function<void(const std::vector<Toast>&)> show, std::function<void()> pointsUpdatedOpt = {});

/// Does nothing while nobody is signed in. Guard the reply that brings them with `SignIn::WhileSamePlayer`.
void NewToasts(const std::optional<Toasts>& toasts, IsBusy isBusyOpt = {});
void ShowToasts(std::vector<Toast> toasts, IsBusy isBusyOpt = {});

void RefreshCoins();

// Both texts are plain.
std::string AwardToText(const PointsAwarded& award, bool includePoints);
std::string AwardTooltip(const PointsAwarded& award);

}  // namespace quorvel::ToastVM
