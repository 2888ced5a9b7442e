#pragma once

#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

class ClanWarTimeslotTemplate;

/// One timeslot of a clan war: each template with who has signed up, the sign-up button and the countdown, and
/// after the start the games made, the free wins and who got no game. It follows the timeslot over the socket while
/// it is open, and tells the signed-in player once what the start did for them.
class ClanWarTimeslotScene final : public Screen {
public:
    ClanWarTimeslotScene(StackRef stack, int timeslotID);
    ~ClanWarTimeslotScene() override;

    engine::LabelRef StatusLabel;
    engine::ObjectRef Templates, StatusCard;

    /// Pushes the screen once the timeslot has loaded.
    static void Init(StackRef stack, int timeslotID);
    void Refresh(Action contOpt);
    void PostRefresh();
    void CheckStartedEvent();
    bool UpdateStatusLabel();
    /// Hands a pushed state to every open screen of that timeslot.
    static void SocketUpdateEvent(int timeslotID, const GetClanWarTimeslotReturn& data);
    /// The queues of the timeslot changed before its start: its open screens read it again.
    static void QueuesChanged(int timeslotID);

    int TimeslotID() const { return _timeslotID; }
    const GetClanWarTimeslotReturn& Data() const { return _data; }
    const std::vector<ClanWarTimeslotTemplate*>& Rows() const { return _rows; }

    /// Whether the signed-in player is listed under any template.
    static bool IsQueued(const GetClanWarTimeslotReturn& data);

private:
    void Build() override;
    void SetUp();
    /// Asks for the timeslot, with the wait dialog on `waitOn` when it is set.
    void Read(StackRef waitOn, Action contOpt);

    int _timeslotID;
    GetClanWarTimeslotReturn _data;
    std::vector<ClanWarTimeslotTemplate*> _rows;
    bool _pushed = false;
    /// Ticks of the status line since the last quiet read while the start is overdue.
    int _ticksOverdue = 0;
    ServerTimeQuestion _serverTime;
};

/// One template of a timeslot.
class ClanWarTimeslotTemplate final : public engine::View {
public:
    ClanWarTimeslotTemplate(StackRef stack, GameTemplateInfo info, engine::Object& genericContainer, Action refresh);

    engine::LabelRef TemplateNameLabel, QueuedLabel, TeamTemplateWarning;
    engine::ImageRef MapThumbnail;
    engine::ButtonRef SignupOrWithdrawBtn;
    engine::ObjectRef VisibleQueuedContainer, StartedContainer, GamesMadeContainer, PlayersWithNoGamesContainer;

    void Refresh(GetClanWarTimeslotReturn& data);
    void SignupOrWithdrawClicked();

    /// "Requires two players from the same clan".
    static std::string TeamText(const GameTemplateInfo& info);
    /// "1 opponent queued", "3 players queued".
    static std::string QueuedText(const GetClanWarTimeslotReturn& data, TemplateIDType templateID);

private:
    void Build() override;
    bool Queued() const;

    StackRef _stack;
    GameTemplateInfo _info;
    engine::Object& _genericContainer;
    Action _refresh;
    GetClanWarTimeslotReturn _data;
};

}  // namespace quorvel
