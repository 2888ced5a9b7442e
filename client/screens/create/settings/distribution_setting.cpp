/*
 * Builds three settings controls and turns their widgets back into values: a radio list of
 * distribution modes with a picture, a radio list of fog levels with a picture, and a check box
 * with two slider and box pairs for wastelands. In each, Build makes the widgets, a setter fills
 * them from stored settings and getters read the widgets back. The two pictured settings remember
 * the choice last asked for in _pictured, since pictures arrive later and an answer for an earlier
 * choice has to be told apart. The setters rely on widgets that Build has made.
 */
#include "client/screens/create/settings/distribution_setting.hpp"

#include <algorithm>

#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/facades/files.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The size that the server paints the pictures at.
constexpr float kDistributionPictureWidth = 500;
/// The fog pictures are painted at this width.
constexpr float kFogPictureWidth = 480;
// Width over height, about 1.78, so a picture at the full width of 480 is 270 high.
constexpr float kFogPictureAspect = 480.f / 270.f;
// SetState puts this before the level's name in each button's object name, and GetState cuts it
// off again, so both have to use the same prefix.
constexpr std::string_view kFogButtonPrefix = "FogMode_";

/// From clear to thick, which is not the order of their numbers.
constexpr std::array kFogLevelsInOrder = {GameFogLevel::NoFog,       GameFogLevel::LightFog,  GameFogLevel::Foggy,
                                          GameFogLevel::ModerateFog, GameFogLevel::VeryFoggy, GameFogLevel::ExtremeFog};

}  // namespace

void DistributionSetting::Build() {
    Content(Column(Row(Subheading("Distribution mode").Grow(), WikiButton()).Gap(Theme::kItemGap),
                   RadioGroup().As(RadioButtonsContainer),
                   Picture(DistributionImage)
                       .Aspect(Theme::kThumbnailAspect)
                       .MaxWidth(kDistributionPictureWidth)
                       .Named("DistributionImage"))
                .Gap(Theme::kItemGap));
    WireWikiButton();
}

// Recording the mode comes first, because the check handed to the loader compares against it. The
// picture's object is switched on again here since an earlier mode may have left it hidden.
void DistributionSetting::ShowPicture(DistributionIDType mode) {
    _pictured = mode;
    DistributionImage->Owner().SetActive(true);
    // Until the picture of the newly chosen mode comes, none shows rather than the last one's.
    DistributionImage->SetSprite({});
    // The last argument tells whether this answer is still wanted. If mode A is chosen and then B
    // before A's picture comes, _pictured is B and A's check gives false. The handle is tested
    // before the setting is read through it.
    ShowDistributionImage(
        *DistributionImage, _mapID, _visionRevision, mode,
        Bind([this] { DistributionImage->Owner().SetActive(false); }),
        [self = Handle<DistributionSetting>(*this), mode] { return self && self->_pictured == mode; });
}

DistributionIDType DistributionSetting::GetState() const {
    // Buttons and _choices share their indexes, so the button that is on gives the mode directly.
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        if (Buttons[i] && Buttons[i]->IsOn()) {
            return _choices[i].first;
        }
    }
    Assert::Fail("None checked");
}

// Can be called again with other choices: the old buttons are destroyed and the list is built
// anew. The choices are copied because GetState reads them long after this call.
void DistributionSetting::SetState(DistributionIDType chosen, const Choices& choices, MapIDType mapID,
                                   int visionRevision) {
    _choices = choices;
    _mapID = mapID;
    _visionRevision = visionRevision;
    RadioButtonsContainer->DestroyChildren();
    Buttons.assign(choices.size(), {});
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The names and descriptions of a map's modes come from its author.
        RadioButton(Buttons[i], RichTextUtility::Literal(choices[i].second))
            .FontSize(Theme::kButtonType.Size)
            .AddTo(*RadioButtonsContainer);
        // Set silently and before the handler is added, so filling the page loads no picture; the
        // single load happens after the loop.
        Buttons[i]->SetIsOnSilently(choices[i].first == chosen);
        // The mode is captured by value, as the caller's choices may be gone when the player
        // clicks. A button that goes off also reports a change, and that one is ignored.
        Buttons[i]->ValueChanged.Add(*this, [this, mode = choices[i].first](bool on) {
            if (on) {
                ShowPicture(mode);
            }
        });
    }
    // A stored mode may be missing from the choices. Then no button is on, the picture is hidden
    // and GetState fails until the player picks one.
    const bool offered = std::ranges::any_of(choices, [&](const auto& choice) { return choice.first == chosen; });
    if (offered) {
        ShowPicture(chosen);
    } else {
        DistributionImage->Owner().SetActive(false);
    }
}

std::string FogSetting::PicturePath(GameFogLevel level) {
    return "FogImages/" + EnumName(level) + ".jpg";
}

void FogSetting::Build() {
    Content(Column(Row(Subheading("Fog").Grow(), WikiButton()).Gap(Theme::kItemGap),
                   RadioGroup().As(RadioButtonsContainer),
                   Picture(Image)
                       .Aspect(kFogPictureAspect)
                       .MaxWidth(kFogPictureWidth)
                       .Radius(Theme::kControlRadius)
                       .Named("FogImage"),
                   Caption(Note, ""))
                .Gap(Theme::kItemGap));
    WireWikiButton();
}

void FogSetting::ShowPicture(GameFogLevel level) {
    _pictured = level;
    ResourcesVM::TryGetBinary({}, PicturePath(level), Bind([this, level](std::optional<Bytes> bytes) {
                                  // A level chosen in the meantime has changed _pictured, so late
                                  // bytes for the earlier level are dropped. Without bytes the
                                  // image stays as it was.
                                  if (bytes && _pictured == level) {
                                      ImageUtility::SetSpriteFromResource(*Image, *bytes);
                                  }
                              }));
}

GameFogLevel FogSetting::GetState() const {
    for (const ToggleRef& button : Buttons) {
        if (button && button->IsOn()) {
            // The level is read from the button's name, not its index, because SetState skips
            // levels and the indexes need not match kFogLevelsInOrder. "FogMode_LightFog" loses
            // its first 8 characters and leaves "LightFog" to parse.
            const std::string_view name = button->Owner().Name();
            if (const auto level = ParseEnumName<GameFogLevel>(name.substr(kFogButtonPrefix.size()))) {
                return *level;
            }
        }
    }
    Assert::Fail("None checked");
}

void FogSetting::SetState(GameFogLevel level) {
    RadioButtonsContainer->DestroyChildren();
    Buttons.clear();
    for (const GameFogLevel each : kFogLevelsInOrder) {
        // A level the player may not use gets no button. If it is the stored one, nothing is on
        // and GetState fails until another is chosen.
        if (!FogSettingVM::CanUseFogLevel(each)) {
            continue;
        }
        ToggleRef& button = Buttons.emplace_back();
        RadioButton(button, ZkUtility::ToFriendlyStringGameFogLevel(each))
            .FontSize(Theme::kButtonType.Size)
            .Named(std::string(kFogButtonPrefix) + EnumName(each))
            .AddTo(*RadioButtonsContainer);
        button->SetIsOnSilently(each == level);
        button->ValueChanged.Add(*this, [this, each](bool on) {
            if (on) {
                ShowPicture(each);
            }
        });
        if (each == level) {
            ShowPicture(each);
        }
    }
    const std::string note = FogSettingVM::Note();
    Note->SetText(note);
    Note->Owner().SetActive(!note.empty());
}

void WastelandSetting::Build() {
    const auto row = [](std::string name, SliderRef& slider, InputFieldRef& box, int min, int max) {
        return FormRow(std::move(name),
                       Row(SliderBar(slider, min, max, min).Grow(), NumberField(box)).Gap(Theme::kItemGap));
    };
    Content(
        Column(Row(CheckBox(Check, "Add wastelands", "Neutral territories with many armies, placed at random").Grow(),
                   WikiButton())
                   .Gap(Theme::kItemGap),
               SlidingPanel(Slide, Column(row("Number of wastelands", WastelandCountSlider, WastelandCountBox, 1, 20),
                                          row("Armies on each", WastelandSizeSlider, WastelandSizeBox, 1, 200))
                                       .Gap(Theme::kItemGap)
                                       .Padding(Insets{.Left = Theme::kSectionGap})))
            .Gap(Theme::kItemGap));
    // Content has to run first, since it fills the slider and box references that are linked here.
    Utility::LinkSliderAndTextBox(*WastelandCountSlider, *WastelandCountBox);
    Utility::LinkSliderAndTextBox(*WastelandSizeSlider, *WastelandSizeBox);
    WireWikiButton();
    Check->ValueChanged.Add([this](bool on) { Slide->ExpandOrCollapse(on); });
}

int WastelandSetting::GetNumWastelands() const {
    // Read from the box, not the slider, because the box can hold a number beyond the slider's
    // range.
    return Check->IsOn() ? SharedUtility::ParseOrZero(WastelandCountBox->Text()) : 0;
}

int WastelandSetting::GetWastelandSize() const {
    return Check->IsOn() ? SharedUtility::ParseOrZero(WastelandSizeBox->Text()) : _sizeWhileOff;
}

// With (0, 40) the boxes show 5 and 100 while the getters return 0 and 40. Once the player ticks
// the box, the getters return the 5 and 100 on show.
void WastelandSetting::SetNumAndSize(int number, int size) {
    Check->SetIsOn(number > 0);
    // SetIsOn may already have moved the panel through the check box's handler, so this call comes
    // after it and decides how the panel is left.
    Slide->ExpandOrCollapse(number > 0, false);
    _sizeWhileOff = size;
    const bool shown = number >= 1;
    // Set with notification first, so that the linked slider follows. A stored count of 50 lies
    // beyond the slider's 20; the silent writes below make sure the box still ends at 50, which is
    // what GetNumWastelands returns.
    WastelandCountBox->SetText(std::to_string(shown ? number : kDefaultNumber));
    WastelandSizeBox->SetText(std::to_string(shown ? size : kDefaultSize));
    // The sliders' ranges may not reach the stored numbers; the boxes keep them.
    WastelandCountBox->SetTextSilently(std::to_string(shown ? number : kDefaultNumber));
    WastelandSizeBox->SetTextSilently(std::to_string(shown ? size : kDefaultSize));
}

}  // namespace quorvel
