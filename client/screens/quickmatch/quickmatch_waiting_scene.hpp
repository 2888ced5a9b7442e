#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/ladders/true_skill_rating.hpp"

namespace quorvel {

/// What a player sees after asking for a real-time game that could not be matched at once: the templates waited
/// on. It keeps telling the server that the player still waits, more seldom as time goes by, and turns into the
/// game as soon as there is one.
class QuickmatchWaitingScene final : public Screen {
public:
    /// What the Idle mode's arena wants to hear of the wait; the settings screen passes none.
    struct Callbacks {
        std::function<void(GameIDType)> GotGameOpt;
        std::function<void()> CancelledOpt;
        bool IsKelvArena = false;
    };

    QuickmatchWaitingScene(StackRef stack, std::optional<Dictionary<std::string, TrueSkillRating>> ratingsOpt,
                           std::vector<GameTemplateInfo> templates, int requestID, bool showUncheckInfo,
                           Callbacks callbacks);

    engine::ObjectRef TemplatesGroup, UncheckLabel;
    engine::ButtonRef CancelBtn;

    /// A pushed game is shown to an open waiting screen first, so that it is opened once.
    void CheckPushNotification(GameIDType gameID, std::function<void()> ifNotThisRequest);
    void CancelClicked();
    void Close() override { CancelClicked(); }

    /// The waiting screens open now, front first.
    static std::vector<QuickmatchWaitingScene*> Open();

    DateTime NextRequest() const { return _nextRequest; }
    bool IsClosed() const { return _closed; }

private:
    void Build() override;
    void Update() override;
    void CheckRequest(std::function<void(std::optional<GameIDType>)> cont);
    void SwapToGame(GameIDType gameID);
    void Finish();
    void OnDestroy() override;

    std::optional<Dictionary<std::string, TrueSkillRating>> _ratingsOpt;
    std::vector<GameTemplateInfo> _templates;
    int _requestID;
    bool _showUncheckInfo;
    Callbacks _callbacks;
    DateTime _nextRequest;
    DateTime _startedWaiting;
    bool _closed = false;
    std::optional<GameIDType> _closedForGameID;
};

}  // namespace quorvel
