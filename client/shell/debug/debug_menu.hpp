#pragma once

#include "client/platform/scheduling/routines.hpp"
#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// For developers and support: facts about the device, switches, and tests that are chosen by typing a word.
class DebugMenu final : public Dialog {
public:
    /// For the layers above, which look at `DebugWords` themselves.
    struct Hooks {
        /// The words in the box have changed.
        Event<StackRef> WordsChanged;
        Event<StackRef> FirstTestClicked;
        Event<> AntiAliasingChanged;
        // What the Idle mode's session screen does for demonstrations. Each returns false when the tab is not
        // showing that screen.
        std::function<bool(StackRef, const std::string& scenarioJson)> LoadKelvScenario;
        std::function<bool(StackRef)> SetUpForRecording;
        std::function<bool(StackRef, float speed)> StartVideo;
        /// Gives the signed-in player another colour on the open level, to see it drawn in each.
        std::function<bool(StackRef)> RandomizeColor;
        /// Keeps, or stops keeping, what the map's snapshots staged, for inspection.
        std::function<void(bool keep)> SetSnapshotsDebug;
    };
    static Hooks& Installed();

    explicit DebugMenu(StackRef stack) : Dialog(stack) { IsModal = false; }

    /// The output.
    engine::InputFieldRef Text;
    engine::InputFieldRef DebugBox, LBFlagBox;
    engine::ToggleRef DevServerToggle, PhoneToggle;
    engine::DropdownRef AntiAliasingBox;
    engine::SliderRef TimeScale;
    engine::LabelRef TimeScaleLabel;
    engine::ButtonRef StackTracesBtn, OrientationBtn;

    /// Labels the buttons that show a state.
    void Refresh();

private:
    void Build() override;
    engine::Node Tools();
    static std::string StackTracesLabel();
    static std::string OrientationLabel();
    void ChooseOrientation();
    void WireSwitches();
    void Append(const std::string& text);

    void DebugChanged();
    void FilterLog();
    void RunFirstTests();
    void RunSecondTests();
    void StartDemo(const std::string& id);

    void CleanStorage();
    Routine FillStorage(int fillCount, int size);
    Routine TestUrlProgressCo(std::string url);
};

}  // namespace quorvel
