/*
 * Builds a list of game templates with check boxes and keeps one setting for each: on, off, or one
 * pace only. A row passes a player's change through its callback to SelectedChanged, which updates
 * _choices, hands them to _store and then either marks the settings dirty or drops pending saves.
 * The pace switch swaps a row's single box for two; turning it off folds both back into one
 * choice. Toggles moved by the code itself run under _updatingValues, so that they are not taken
 * for the player's input.
 */
#include "client/screens/quickmatch/templates_scene.hpp"

#include <algorithm>

#include "client/platform/logging/logging.hpp"
#include "client/screens/settings_view/template_row.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"

namespace quorvel {

using namespace engine;
using enum QuickmatchPlayerTemplateSetting;

TemplatesSceneTemplate::TemplatesSceneTemplate(StackRef stack, GameTemplateInfo shown,
                                               QuickmatchPlayerTemplateSetting setting, double rating,
                                               std::function<void(QuickmatchPlayerTemplateSetting)> selectedChanged)
    : _stack(stack),
      _template(std::move(shown)),
      _setting(setting),
      _rating(rating),
      _selectedChanged(std::move(selectedChanged)) {}

void TemplatesSceneTemplate::Build() {
    Content(TemplateRow(_stack, _template,
                        Fragment({Caption(QuickmatchTexts::YourRating(_rating, 2)).Named("YourRatingLabel")}),
                        Row(CheckBox(MainToggle, "Play"), CheckBox(MainToggleRT, "RT"), CheckBox(MainToggleMD, "MD"),
                            IconButton(ViewBtn, "visibility"))
                            .Gap(Theme::kItemGap)));
    // MainToggle is on for On alone, so a template with a one-pace setting starts with the main
    // box off and one pace box on.
    MainToggle->SetIsOnSilently(_setting == On);
    MainToggleRT->SetIsOnSilently(Quickmatch::IsEnabled(_setting, true));
    MainToggleMD->SetIsOnSilently(Quickmatch::IsEnabled(_setting, false));
    MainToggle->ValueChanged.Add(*this, [this](bool on) {
        if (_updatingValues) {
            return;
        }
        _selectedChanged(on ? On : Off);
        // SetIsOn raises ValueChanged. Without the guard, paceChanged would run between the two
        // calls, when one pace has switched and the other has not, and report a one-pace choice
        // over the one just sent.
        _updatingValues = true;
        MainToggleRT->SetIsOn(on);
        MainToggleMD->SetIsOn(on);
        _updatingValues = false;
    });
    // Reads both pace boxes whichever one changed, as the setting describes the pair. MainToggle
    // is not moved here; FoldPaces brings it back in line.
    const auto paceChanged = [this](bool) {
        if (!_updatingValues) {
            _selectedChanged(QuickmatchTexts::FromPaces(MainToggleRT->IsOn(), MainToggleMD->IsOn()));
        }
    };
    MainToggleRT->ValueChanged.Add(*this, paceChanged);
    MainToggleMD->ValueChanged.Add(*this, paceChanged);
    ViewBtn->Clicked.Add(*this, [this] { SendrakSceneController::StartTemplate(_stack, false, _template.ID); });
}

// Changes visibility only. The hidden boxes keep their values, and FoldPaces still reads them.
void TemplatesSceneTemplate::ShowPaces(bool byPace) {
    MainToggle->Owner().SetActive(!byPace);
    MainToggleRT->Owner().SetActive(byPace);
    MainToggleMD->Owner().SetActive(byPace);
}

// One pace is enough to count as playing. With RT on and MD off, `both` is true and MD differs
// from it, so all three boxes go on and On is returned. If the three boxes already agree, nothing
// is touched and the result is empty.
std::optional<QuickmatchPlayerTemplateSetting> TemplatesSceneTemplate::FoldPaces() {
    const bool both = MainToggleRT->IsOn() || MainToggleMD->IsOn();
    if (MainToggle->IsOn() == both && MainToggleRT->IsOn() == both && MainToggleMD->IsOn() == both) {
        return std::nullopt;
    }
    // The handlers stay quiet during these calls, so _selectedChanged does not run and the caller
    // has to record the returned setting itself.
    _updatingValues = true;
    MainToggle->SetIsOn(both);
    MainToggleRT->SetIsOn(both);
    MainToggleMD->SetIsOn(both);
    _updatingValues = false;
    return both ? On : Off;
}

TemplatesScene::TemplatesScene(StackRef stack, const QuickmatchPlayerSettings& settings,
                               std::vector<GameTemplateInfo> templates, std::function<void(const Templates&)> store,
                               std::function<void()> markDirty, std::function<void()> clearPendingSaves)
    : Screen(stack, "Templates"),
      _ratings(settings.RatingsDict()),
      _choices(settings.TemplatesDict()),
      _templates(std::move(templates)),
      _store(std::move(store)),
      _markDirty(std::move(markDirty)),
      _clearPendingSaves(std::move(clearPendingSaves)) {}

std::vector<TemplatesSceneTemplate*> TemplatesScene::Rows() const {
    return TemplatesContainer->GetAllInChildren<TemplatesSceneTemplate>();
}

void TemplatesScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Paragraph({HeaderLabel, ""}), Caption({RatingsLabel, ""}),
                      CardPanel(SwitchRow(ChooseByPaceToggle, "Choose by pace",
                                          "Pick real-time (RT) and multi-day (MD) games apart for each template")),
                      Row(Spacer(), Caption("Real-time and multi-day")).As(RTMDHeader), List().As(TemplatesContainer))
                   .Gap(Theme::kItemGap));
    HeaderLabel->SetText(QuickmatchTexts::SelectionHeader(_templates.size()));
    std::string ratings = QuickmatchTexts::RatingsText(_ratings);
    // Drops the last character of the text; the test is needed because pop_back on an empty string
    // is undefined. An empty text hides the label below.
    if (!ratings.empty()) {
        ratings.pop_back();
    }
    RatingsLabel->SetText(ratings);
    RatingsLabel->Owner().SetActive(!ratings.empty());
    // Sorted once, before the rows are made; later changes to the choices do not move a row.
    QuickmatchTexts::SortSelection(_templates, _choices, _ratings);
    for (const GameTemplateInfo& shown : _templates) {
        // A template without an entry in _choices shows as Off, and gets an entry only once its
        // setting changes.
        const auto found = _choices.find(shown.ID);
        CreateView<TemplatesSceneTemplate>(
            TemplatesContainer.Get(), Stack(), shown, found == _choices.end() ? Off : found->second,
            QuickmatchTexts::RatingIn(_ratings, QuickmatchRatingCategory::Template(shown.ID)),
            Bind([this, id = shown.ID](QuickmatchPlayerTemplateSetting setting) { SelectedChanged(id, setting); }));
    }
    // A one-pace choice cannot be shown by a single box, so one such entry is enough to open in
    // the pace layout. The switch must be set, and the rows made, before ApplyPaceLayout reads
    // them.
    ChooseByPaceToggle->SetIsOnSilently(std::ranges::any_of(
        _choices, [](const auto& entry) { return entry.second == RealTimeOnly || entry.second == MultiDayOnly; }));
    ApplyPaceLayout();
    ChooseByPaceToggle->ValueChanged.Add(*this, [this](bool on) {
        ApplyPaceLayout();
        if (on) {
            return;
        }
        // Folding bypasses SelectedChanged, so the choices are updated here and stored once after
        // the loop, not once for each row.
        bool changed = false;
        for (TemplatesSceneTemplate* row : Rows()) {
            if (const auto folded = row->FoldPaces()) {
                _choices[row->Template().ID] = *folded;
                changed = true;
            }
        }
        if (changed) {
            _store(_choices);
            _markDirty();
        }
    });
}

void TemplatesScene::ApplyPaceLayout() {
    const bool byPace = ChooseByPaceToggle->IsOn();
    for (TemplatesSceneTemplate* row : Rows()) {
        row->ShowPaces(byPace);
    }
    RTMDHeader->SetActive(byPace);
}

void TemplatesScene::SelectedChanged(TemplateIDType id, QuickmatchPlayerTemplateSetting setting) {
    Logging::Log("TemplatesScene", "Checked state of {} set to {}", id, EnumName(setting));
    _choices[id] = setting;
    _store(_choices);
    // Saving needs at least one template for each pace, not necessarily the same one. With one
    // template at RealTimeOnly and the rest Off, enabled(false) fails and pending saves are
    // dropped; setting another to MultiDayOnly makes both hold.
    const auto enabled = [&](bool realTime) {
        return std::ranges::any_of(_choices,
                                   [&](const auto& entry) { return Quickmatch::IsEnabled(entry.second, realTime); });
    };
    if (enabled(true) && enabled(false)) {
        _markDirty();
    } else {
        // No save of a choice that cannot be saved goes out; closing the quick-match screen checks it again.
        _clearPendingSaves();
    }
}

void TemplatesScene::Close() {
    // all_of is true for an empty range, so the empty test lets a player without any recorded
    // choice leave. Otherwise a single entry other than Off is enough to close.
    if (!_choices.empty() && std::ranges::all_of(_choices, [](const auto& entry) { return entry.second == Off; })) {
        AlertVM::DoPopup(Stack(), "You must check at least one template");
        return;
    }
    Screen::Close();
}

}  // namespace quorvel
