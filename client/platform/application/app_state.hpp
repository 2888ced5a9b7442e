#pragma once

#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "engine/scene/event.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

enum class TargetSystem { Desktop, Android, IOS };

/// Which edition is running. It is chosen once, before start-up.
struct PlatformProfile {
    TargetSystem System = TargetSystem::Desktop;
    /// The Idle mode as an application of its own.
    bool IsKelv = false;
    bool IsKindle = false;

    bool IsMobile() const { return System != TargetSystem::Desktop; }
};

struct AppPause {
    bool Exited = false;
    bool Paused = false;
    bool Resumed = false;
    std::string Source;
};

/// What every layer may know of the application. The shell keeps it up to date.
struct AppState {
    PlatformProfile Profile;

    // Listen with an owner, so that the listener ends with it: `App().SignInChanged.Add(*this, [this] { Refresh(); })`.
    engine::Event<bool /*signedOut*/> SignInChanged;
    engine::Event<const AppPause&> AppPausedOrExited;
    engine::Event<GameColor> LocalColorChanged;
    engine::Event<> ApplicationExit;
    /// The server told of a change to one of the player's games that no screen here has open, such as an
    /// invitation to a new one: lists of the player's games are behind.
    engine::Event<> MyGamesChanged;
    /// The player turned out to be in no clan while this device knew one: screens that offer a member's actions
    /// take them away.
    engine::Event<> ClanLeft;
    /// The server told that a clan's page changed: who is in it, their titles and rights, whether it is open.
    engine::Event<int /*clanID*/> ClanChanged;
    /// The server told that the player's coins moved, on this device or another, or that their level or points
    /// did; the player's record holds the new figures already.
    engine::Event<> CoinsChanged;
    /// The server told that a reviewer changed the state of one of the player's maps, in a family of theirs.
    engine::Event<int /*mapFamilyID*/> MapChanged;
    /// The server told that a public forum has a new thread or post.
    engine::Event<> ForumPosted;

    /// Runs from the end of start-up.
    std::optional<Stopwatch> SinceStarted;
    /// Restarted whenever the player does something.
    Stopwatch SinceLastInput;
    /// How fast animations run; the debug menu can slow them down.
    float TimeScale = 1;
    /// Errors that were caught so as to carry on. Players who asked to see all errors are shown them later.
    std::deque<std::exception_ptr> EatenErrors;

    bool Started() const { return SinceStarted.has_value(); }
    /// Always zero in an automated test.
    TimeSpan IdleFor() const;
};

AppState& App();

}  // namespace quorvel
