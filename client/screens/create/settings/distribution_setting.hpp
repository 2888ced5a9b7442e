#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/screens/create/settings/setting_controls.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_enums.hpp"

namespace quorvel {

/// Which territories are handed out at the start: the map's own modes and the ones every map has.
class DistributionSetting final : public SettingControl {
public:
    using Choices = std::vector<std::pair<DistributionIDType, std::string>>;

    explicit DistributionSetting(StackRef stack) : SettingControl(std::move(stack), "Initial Territory Distribution") {}

    engine::ObjectRef RadioButtonsContainer;
    std::vector<engine::ToggleRef> Buttons;
    /// Where the chosen mode hands out territories; hidden for a mode without a picture.
    engine::ImageRef DistributionImage;

    /// Throws while none is chosen.
    DistributionIDType GetState() const;
    void SetState(DistributionIDType chosen, const Choices& choices, MapIDType mapID, int visionRevision);
    /// The mode whose picture is shown, once one has been asked for.
    std::optional<DistributionIDType> PicturedMode() const { return _pictured; }

private:
    void Build() override;
    void ShowPicture(DistributionIDType mode);

    Choices _choices;
    MapIDType _mapID{};
    int _visionRevision = 0;
    std::optional<DistributionIDType> _pictured;
};

/// How far a player sees, one button for each level the player may use, with a picture of what each leaves in
/// sight.
class FogSetting final : public SettingControl {
public:
    explicit FogSetting(StackRef stack) : SettingControl(std::move(stack), "Fog") {}

    engine::ObjectRef RadioButtonsContainer;
    std::vector<engine::ToggleRef> Buttons;
    /// The map as the chosen level shows it.
    engine::ImageRef Image;
    engine::LabelRef Note;

    /// The picture that ships with the game for a level.
    static std::string PicturePath(GameFogLevel level);

    /// Throws while none is chosen.
    GameFogLevel GetState() const;
    void SetState(GameFogLevel level);
    std::optional<GameFogLevel> PicturedLevel() const { return _pictured; }

private:
    void Build() override;
    void ShowPicture(GameFogLevel level);

    std::optional<GameFogLevel> _pictured;
};

class PanelSlideAnimation;

/// Neutral territories with many armies, scattered at the start.
class WastelandSetting final : public SettingControl {
public:
    static constexpr int kDefaultNumber = 5;
    static constexpr int kDefaultSize = 100;

    explicit WastelandSetting(StackRef stack) : SettingControl(std::move(stack), "Wastelands") {}

    engine::ToggleRef Check;
    engine::Handle<PanelSlideAnimation> Slide;
    engine::SliderRef WastelandCountSlider;
    engine::InputFieldRef WastelandCountBox;
    engine::SliderRef WastelandSizeSlider;
    engine::InputFieldRef WastelandSizeBox;

    /// Both 0 while the check box is off, except that the size stays what it was given, so that a page submitted
    /// as it opened writes back the size it read.
    int GetNumWastelands() const;
    int GetWastelandSize() const;
    void SetNumAndSize(int number, int size);

private:
    void Build() override;

    int _sizeWhileOff = kDefaultSize;
};

}  // namespace quorvel
