#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// Whether the signed-in player looks after the maps: makes them public, or sends them back to their designers.
bool LooksAfterMaps();

/// Moves a version to development, to testing, or asks for it to be made public. For those who look after the maps
/// it also publishes a version that asks for it, or, reviewing another's, offers only that and sending it back.
class ChangeStateScene final : public Screen {
public:
    ChangeStateScene(StackRef stack, MapDetails map, Action refresh);

    engine::ButtonRef DevelopmentBtn, TestingBtn, PublicBtn, PublishBtn;

    static void Open(StackRef stack, MapDetails map, Action refresh);
    /// The checks before a change: readiness and the checklist for publishing, a warning when leaving testing.
    void ChangeState(MapState newState);
    /// Sends the change.
    void ChangeState2(MapState newState);

    /// Whether the button of that target may be clicked for a version in that state.
    static bool MayMoveTo(MapState current, MapState target);
    /// Whether the version is another designer's, which a reviewer publishes or sends back.
    bool Reviewing() const;

private:
    void Build() override;
    void AskForTags(MapFamilyIDType family);

    MapDetails _map;
    Action _refresh;
};

/// A reviewer writes what the designer should mend, then sends the version back to development with it.
class SendMapBackScene final : public Screen {
public:
    SendMapBackScene(StackRef stack, MapIDType map, Action sent);

    engine::InputFieldRef NoteBox;
    engine::ButtonRef SendBackBtn, CancelBtn;

    void SendBackClicked();

private:
    void Build() override;

    MapIDType _map;
    Action _sent;
};

/// What a designer confirms before asking for a map to be made public.
class GoPublicChecklistScene final : public Screen {
public:
    GoPublicChecklistScene(StackRef stack, Action postSubmit);

    engine::ToggleRef BonusLinksToggle, NonTouchToggle, TestedToggle, TerritoriesBigEnoughToggle;
    engine::ButtonRef SubmitBtn;

    void SubmitClicked();

private:
    void Build() override;

    Action _postSubmit;
};

}  // namespace quorvel
