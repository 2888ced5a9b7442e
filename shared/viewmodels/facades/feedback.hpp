/*
 * Lets view-models ask for a sound or report a url without knowing the code that does it. Each
 * namespace takes a callback through its Init, and its other function carries the value that such
 * a callback receives.
 */
#pragma once

#include <functional>
#include <string>

namespace quorvel {

namespace AudioVM {

enum class Sound {
    Attack,
    DeployTick,
    Commit,
    TurnAdvance,
    Discard,
    PlayCard,
    PlayClockTick,
    PlayTutorial,
    PlayPointGain,
    PlayLevelUp,
    City,
    PlayPick,
    Chat,
    WatchAirlift,
    Balloon,
    WatchStateTransition,
    WatchAttack,
    WatchDeploy,
    WatchTransfer,
    WatchDiplomacy,
    WatchGeneric,
    WatchBomb,
    GameChat,
};

/// In an automated test run everything stays silent.
void Init(std::function<void(Sound)> play);
void Play(Sound sound);

}  // namespace AudioVM

namespace AnalyticsVM {

void Init(std::function<void(const std::string& url)> track);
void Track(const std::string& url);

}  // namespace AnalyticsVM

}  // namespace quorvel
