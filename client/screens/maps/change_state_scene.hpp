#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// Moves a version to development, to testing, or asks for it to be made public.
class ChangeStateScene final : public Screen {
public:
    ChangeStateScene(StackRef stack, MapDetails map, Action refresh);

    engine::ButtonRef DevelopmentBtn, TestingBtn, PublicBtn;

    static void Open(StackRef stack, MapDetails map, Action refresh);
    /// The checks before a change: readiness and the checklist for publishing, a warning when leaving testing.
    void ChangeState(MapState newState);
    /// Sends the change.
    void ChangeState2(MapState newState);

    /// Whether the button of that target may be clicked for a version in that state.
    static bool MayMoveTo(MapState current, MapState target);

private:
    void Build() override;
    void AskForTags(MapFamilyIDType family);

    MapDetails _map;
    Action _refresh;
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
