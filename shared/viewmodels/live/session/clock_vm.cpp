#include "shared/viewmodels/live/session/clock_vm.hpp"

#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/game_links.hpp"

namespace quorvel {
namespace {

constexpr double kHurrySeconds = 30;

TimeSpan Allowance(const GamePlayer& player) {
    return player.BootableAt(BootTimer::Direct,
                             [&] { return player.Player ? player.Player->OnVacationUntil : DateTime::MinValue; });
}

bool ReadsTheSame(const ClockVM::ClockDisplay& first, const ClockVM::ClockDisplay& second) {
    return ClockVM::ClockString(first.BaseSeconds) == ClockVM::ClockString(second.BaseSeconds) &&
           ClockVM::ClockStringOpt(first.BankedSecondsOpt) == ClockVM::ClockStringOpt(second.BankedSecondsOpt);
}

}  // namespace

std::optional<ClockVM::ClockDisplay> ClockVM::UpdateOpt() {
    const GameZk& game = _links.GameDetails();
    if (game.State == GameState::WaitingForPlayers || game.State == GameState::Finished) {
        return std::nullopt;
    }

    ClockDisplay display;
    if (const GamePlayer* us = _links.Us()) {
        display = OwnClock(*us);
    } else if (const auto playing = game.PlayingPlayers(); !playing.empty()) {
        display = GetClockData(*playing.front());
        display.BankedSecondsOpt.reset();
    } else {
        return std::nullopt;
    }
    display.JustHitZero = display.TotalSeconds <= 0 && _last && _last->TotalSeconds > 0;
    return _last = display;
}

ClockVM::ClockDisplay ClockVM::OwnClock(const GamePlayer& us) const {
    ClockDisplay display = GetClockData(us);
    if (!us.HasCommittedOrders && display.TotalSeconds <= kHurrySeconds) {
        display.TextColor = 0xFF0000;
        if (us.State == GamePlayerState::Playing && _last && !ReadsTheSame(*_last, display)) {
            AudioVM::Play(AudioVM::Sound::PlayClockTick);
        }
    }
    return display;
}

ClockVM::ClockDisplay ClockVM::GetClockData(const GamePlayer& player) const {
    const TimeSpan allowance = Allowance(player);
    const double total = std::max((allowance - _links.GameDetails().TurnFor(player)).TotalSeconds(), 0.0);
    if (!_links.Settings->BankingBootTimes) {
        return {.TotalSeconds = total, .BaseSeconds = total};
    }

    double banked = player.TimeBanked.TotalSeconds();
    if (total < banked && !player.HasCommittedOrders) {
        banked = total;
    } else if (total < banked && !player.SpeedSamplesForBoot.empty()) {
        // The bank stopped draining when the player committed.
        const TimeSpan timeTaken = TimeSpan::FromSeconds(player.SpeedSamplesForBoot.back());
        if (timeTaken >= _links.Settings->DirectBootTime) {
            banked = (allowance - timeTaken).TotalSeconds();
        }
    }
    return {.TotalSeconds = total, .BaseSeconds = total - banked, .BankedSecondsOpt = banked};
}

std::string ClockVM::ClockString(double totalSeconds) {
    const int seconds = std::max(TruncateToInt(totalSeconds), 0);
    if (seconds >= 60 * 60) {
        return SharedUtility::BootTimeShortFriendlyString(TimeSpan::FromSeconds(totalSeconds));
    }
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::optional<std::string> ClockVM::ClockStringOpt(std::optional<double> totalSeconds) {
    return totalSeconds ? std::optional(ClockString(*totalSeconds)) : std::nullopt;
}

std::string ClockVM::ClockStringWithMilliseconds(double totalSeconds) {
    if (totalSeconds >= 10 * 60) {
        return ClockString(totalSeconds);
    }
    const int hundredths = std::max(TruncateToInt(totalSeconds * 100), 0);
    const int seconds = hundredths / 100;
    return fmt::format("{}.{:02}", seconds >= 60 ? ClockString(seconds) : std::to_string(seconds), hundredths % 100);
}

}  // namespace quorvel
