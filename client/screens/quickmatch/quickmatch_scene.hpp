#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_saves.hpp"

namespace quorvel {

/// Where a signed-in player sets up quick-match: the templates to play at each pace, how many multi-day games at
/// once and what coins to wager, and where a real-time game is asked for. Every change is saved a little later by
/// itself, and leaving the screen or asking for a game saves what is left first.
class QuickmatchScene final : public Screen {
public:
    QuickmatchScene(StackRef stack, GetQuickmatchSettingsReturn loaded);

    engine::LabelRef WinsLabel;
    engine::ToggleRef MultiDayToggle, CoinWagerToggle;
    engine::ObjectRef MultiDaySliderAndBoxContainer, CoinWagerContainer, CoinSlidersContainer;
    engine::SliderRef MultiDaySlider, MinCoinsSlider, MaxCoinsSlider;
    engine::InputFieldRef MultiDayBox, MinCoinsBox, MaxCoinsBox;
    engine::ButtonRef PlayNowBtn, TemplatesBtn, VotingBtn, LeaderboardsBtn;
    engine::ObjectRef QuickmatchIntroductionDialogAnchor;

    /// Loads the settings and pushes the screen once they are in.
    static void Open(StackRef stack);

    QuickmatchSaves& Saves() { return *_saves; }
    const std::vector<GameTemplateInfo>& TemplateInfos() const { return _templateInfos; }

    void MarkDirty(const std::string& source) { _saves->MarkDirty(source); }
    void PlayNowClicked();
    void CloseClicked();
    void Close() override { CloseClicked(); }

private:
    void Build() override;
    engine::Node Lead();
    engine::Node MultiDaySection();
    engine::Node CoinSection();
    void ListenToControls();
    /// Shows what the settings hold; the controls' handlers ignore what this writes.
    void Fill(const GetQuickmatchSettingsReturn& loaded);
    void Refresh();
    void RequestGame();
    void SceneActivated(SceneAnimation anim) override;

    GetQuickmatchSettingsReturn _loaded;
    std::vector<GameTemplateInfo> _templateInfos;
    std::unique_ptr<QuickmatchSaves> _saves;
    bool _settingValues = false;
};

/// Shown the first time a player opens quick-match: frames around the play button and the multi-day switch.
class QuickmatchIntroductionDialog final : public Dialog {
public:
    QuickmatchIntroductionDialog(StackRef stack, QuickmatchScene& parent);

    void Close() override;

private:
    void Build() override;
    void Frame(engine::Object& target, bool on);
    engine::Object& MultiDayFrame() const;
    /// Just below the multi-day section, which holds the second of the controls it points at.
    void FollowAnchor();

    QuickmatchScene& _parent;
    std::optional<engine::Vector2> _placedAt;
};

}  // namespace quorvel
