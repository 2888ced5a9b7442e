#pragma once

#include <functional>

namespace quorvel {

class GameLinks;

/// Paces the automatic refreshes of a game: often while it is lively, and ever more rarely while nothing happens.
class RefreshButtonVM {
public:
    /// Installs the way to ask whether the server is pushing updates, which makes polling all but needless.
    static void SetSocketConnected(std::function<bool()> socketConnectedOpt);

    explicit RefreshButtonVM(const GameLinks& links);

    float CurrentSpeedInSeconds() const { return _currentSpeedInSeconds; }
    int GetInitialSpeed() const;
    int MaxRefreshDurationInSeconds() const;

    /// Something has happened in the game, so more may follow soon.
    void GameUpdated();
    /// Call it after every refresh.
    void IncrementSpeed();
    /// A refresh has just been made other than by the timer: the wait for the next automatic one starts again.
    void PushOutTimer();
    /// The socket was up at the last look and is down now. The interval was then the long one of a game whose news
    /// is pushed, and the screen would show a stale game until it ran out; a refresh at once sets the pace anew.
    bool SocketJustLost();

    /// What restarts that wait, set by the screen that times the refreshes.
    std::function<void()> PushOutOpt;

private:
    const GameLinks& _links;
    float _currentSpeedInSeconds;
    bool _socketUpAtLastLook = false;
};

}  // namespace quorvel
