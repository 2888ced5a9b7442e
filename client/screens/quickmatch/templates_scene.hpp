#pragma once

#include <functional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel {

/// One template of the selection: a check box to play it, or one for each pace.
class TemplatesSceneTemplate final : public engine::View {
public:
    TemplatesSceneTemplate(StackRef stack, GameTemplateInfo shown, QuickmatchPlayerTemplateSetting setting,
                           double rating, std::function<void(QuickmatchPlayerTemplateSetting)> selectedChanged);

    engine::ToggleRef MainToggle, MainToggleRT, MainToggleMD;
    engine::ButtonRef ViewBtn;
    const GameTemplateInfo& Template() const { return _template; }

    /// Shows one check box, or one for each pace.
    void ShowPaces(bool byPace);
    /// Folds the paces back to one choice; tells whether that changed the template's setting.
    std::optional<QuickmatchPlayerTemplateSetting> FoldPaces();

private:
    void Build() override;

    StackRef _stack;
    GameTemplateInfo _template;
    QuickmatchPlayerTemplateSetting _setting;
    double _rating;
    std::function<void(QuickmatchPlayerTemplateSetting)> _selectedChanged;
    bool _updatingValues = false;
};

/// Where the player checks the unlocked templates to play. Every change goes straight into the settings of the
/// quick-match screen, which saves them.
class TemplatesScene final : public Screen {
public:
    using Templates = Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>;

    /// `store` writes the choices into the settings; `markDirty` and `clearPendingSaves` are the settings screen's.
    TemplatesScene(StackRef stack, const QuickmatchPlayerSettings& settings, std::vector<GameTemplateInfo> templates,
                   std::function<void(const Templates&)> store, std::function<void()> markDirty,
                   std::function<void()> clearPendingSaves);

    engine::LabelRef HeaderLabel, RatingsLabel;
    engine::ObjectRef RTMDHeader, TemplatesContainer;
    engine::ToggleRef ChooseByPaceToggle;

    std::vector<TemplatesSceneTemplate*> Rows() const;
    const Templates& Choices() const { return _choices; }
    void Close() override;

private:
    void Build() override;
    void SelectedChanged(TemplateIDType id, QuickmatchPlayerTemplateSetting setting);
    void ApplyPaceLayout();

    Dictionary<std::string, TrueSkillRating> _ratings;
    Templates _choices;
    std::vector<GameTemplateInfo> _templates;
    std::function<void(const Templates&)> _store;
    std::function<void()> _markDirty, _clearPendingSaves;
};

}  // namespace quorvel
