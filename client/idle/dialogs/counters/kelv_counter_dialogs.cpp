/*
 * Shows the hover panels of the money and armies counters, the same statistics for the victory
 * screen, and a list of the level's modifiers. MakeData chooses the rows by the player's
 * Statistics advancement and gives them to MakeRows, which builds them once and returns a function
 * that rewrites their figures. The hover dialogs keep that function for Refresh, while the victory
 * hook returns one that runs both sets. The modifiers dialog works differently and rebuilds its
 * cards on each refresh. Install fills the session screen's hooks and has to run before they are
 * used.
 */
#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"

#include <vector>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/breakdowns/modifier_breakdown.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

const Color kArmiesColor = Theme::kArmiesTone;
const Color kMoneyColor = Theme::kMoneyTone;
/// The column of a counter's figures, wide enough for a scaled amount such as "₳123.4567K".
constexpr float kHoverValueWidth = 90;
/// The sums and parts of the modifiers stand in one column, right-aligned, so that their figures line up.
constexpr float kFigureWidth = 60;
/// The modifiers' list is narrower than a medium dialog and scrolls past this height.
constexpr float kModifiersWidth = 460;
constexpr float kModifiersHeight = 480;

/// One statistic: what is measured, and where its value goes.
struct StatRow {
    // A plain pointer that must stay valid until MakeRows has built the row; the callers pass
    // string literals.
    const char* Name;
    // Called for the first fill and again on each refresh, so it should read the live value and
    // not hold a figure worked out earlier.
    std::function<std::string()> Value;
    // Set for spelled-out time spans, which can be too long for one line of the value column.
    bool Wraps = false;
};

// Adds one line per row to the parent and returns the function that refreshes them. That function
// owns the value getters and the label references, so it can be kept after this call, but whatever
// the getters point to must live as long as it is called.
std::function<void()> MakeRows(Object& parent, float valueWidth, const Color& color, std::vector<StatRow> rows) {
    std::vector<std::pair<LabelRef, std::function<std::string()>>> values;
    for (StatRow& row : rows) {
        // The figure stands a clear gap from its right-aligned name, which would otherwise run into it.
        Object& line = Row()
                           .Gap(Theme::kItemGap)
                           .Padding(Insets{Theme::kDenseGap, Theme::kDenseGap, Theme::kHairGap, Theme::kHairGap})
                           .Align(Alignment::MiddleLeft)
                           .Named("Row")
                           .AddTo(parent);
        Paragraph(row.Name).FontSize(Theme::kDenseTypeSize).RightAligned().Grow().AddTo(line);
        LabelRef value;
        (row.Wraps ? Paragraph(value, "") : Line(value, ""))
            .FontSize(Theme::kDenseTypeSize)
            .Tint(color)
            .Width(valueWidth)
            .AddTo(line);
        // Stored after the chain above, which is what fills the label reference.
        values.emplace_back(value, std::move(row.Value));
    }
    auto refill = [values = std::move(values)] {
        for (const auto& [label, value] : values) {
            // The caller may keep the function longer than the panel exists, so labels that are
            // gone are skipped.
            if (label) {
                label->SetText(value());
            }
        }
    };
    // The labels were created empty, so the first fill happens here and callers need not refresh
    // right after building.
    refill();
    return refill;
}

template <class Source>
double From(const Dictionary<Source, double>& sources, Source source) {
    // A source that has brought nothing yet may have no entry, which counts as 0. The lookup
    // leaves the dictionary as it is.
    const auto found = sources.find(source);
    return found == sources.end() ? 0 : found->second;
}

// The callers pass true for stocks and totals and false for the rate per second.
std::string ArmiesText(double value, bool suppressPartial) {
    return "₳" + LargeNumberFormatter::FormatNumber(value, suppressPartial, 4, 4, false);
}

std::string MoneyText(double value) {
    return "￦" + LargeNumberFormatter::FormatNumber(value, false, 4, 4, false);
}

}  // namespace

KelvCounterHoverDialog::KelvCounterHoverDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {
    // The panel hovers beside a counter, so it must not block the screen below. Build places it
    // itself, so the usual positioning and animation are turned off.
    IsModal = false;
    SetPosition = false;
    Animate = false;
}

// Heading, Make and Counter come from the derived dialog. They are called here and not in the
// constructor, where a virtual call would not reach the derived class yet.
void KelvCounterHoverDialog::Build() {
    DialogFrame(Heading(), {}, Column().Gap(0).As(Body)).Width(Theme::kCompactDialogWidth);
    // Needs the Body that the frame above has just filled. The rows go in before the panel is
    // placed.
    _refresh = Make(*Body);
    // The counter's rectangle is read once, at opening; Refresh changes figures only and does not
    // move the panel.
    const Rect counter = Counter().RectTransform().ScreenRect();
    PlaceAt({counter.XMin(), counter.YMin()}, {0, 1});
}

void KelvCounterHoverDialog::Refresh() const {
    // Empty until Build has run, so an early refresh does nothing.
    if (_refresh) {
        _refresh();
    }
}

std::function<void()> ArmiesHoverDialog::MakeData(const KelvSessionPlayer& player, Object& parent, float valueWidth,
                                                  bool isVictoryDialog) {
    // The getters capture this pointer to read current figures at each refresh, so the player must
    // outlive the returned function.
    const KelvSessionPlayer* p = &player;
    // Read once: if the advancement rises while the panel is open, the additional rows appear only
    // when it is built again.
    const double s = player.Player().GetAdvancementValue(KelvAPType::Statistics);
    std::vector<StatRow> rows = {
        {"Armies:", [p] { return ArmiesText(p->Armies, true); }},
        {"Armies per second:", [p] { return ArmiesText(p->Stats.ArmiesPerSecond, false); }},
        {"Total armies earned:", [p] { return ArmiesText(p->TotalArmiesEarned(), true); }},
    };
    // The steps add up: a value of 0 shows 3 rows, 1 adds 7 more for 10, and 2 adds the two time
    // rows for 12. The victory screen shows the start date at any value, so it has 4 rows at 0 and
    // 11 at 1.
    if (s >= 1) {
        rows.insert(
            rows.end(),
            {
                {"Total armies from army camps:",
                 [p] {
                     // The Supercamp is a source of its own but is counted with the army camps in
                     // this row.
                     return ArmiesText(From(p->ArmySources, KelvArmySource::ArmyCamp) +
                                           From(p->ArmySources, KelvArmySource::SuperCamp),
                                       true);
                 }},
                {"Total mercenaries purchased:",
                 [p] { return ArmiesText(From(p->ArmySources, KelvArmySource::MercenaryCamp), true); }},
                {"Total armies from caches:",
                 [p] { return ArmiesText(From(p->ArmySources, KelvArmySource::Cache), true); }},
                {"Total armies from drafting (fixed portion):",
                 [p] { return ArmiesText(From(p->ArmySources, KelvArmySource::DraftFixed), true); }},
                {"Total armies from drafting (sliding portion):",
                 [p] { return ArmiesText(From(p->ArmySources, KelvArmySource::DraftCasual), true); }},
                {"Total armies saved with Joint Strike:",
                 [p] { return ArmiesText(p->ArmiesSavedFromJointStrike, true); }},
                {"Total armies saved from hospitals:", [p] { return ArmiesText(p->ArmiesSavedFromHospitals, true); }},
            });
    }
    if (s >= 2 || isVictoryDialog) {
        rows.push_back({"Started this level:",
                        [p] {
                            // Both times are cut to their dates, so this counts calendar days, not
                            // hours: a level started at 23:00 and viewed at 01:00 the next night
                            // gives one day.
                            const TimeSpan since = ServerTimeVM::UtcNowST().Date() - p->Session().StartDate.Date();
                            return SharedUtility::TurnForFriendlyString(since, true, true, false, false) + " ago";
                        },
                        true});
    }
    if (s >= 2) {
        rows.push_back({"Session age:",
                        [p] {
                            return SharedUtility::TurnForFriendlyString(TimeSpan::FromSeconds(p->Session().Age), true,
                                                                        true, false, false);
                        },
                        true});
    }
    return MakeRows(parent, valueWidth, kArmiesColor, std::move(rows));
}

// The last parameter has no name because the money rows are the same on the victory screen; it
// keeps the signature equal to that of the armies version.
std::function<void()> MoneyHoverDialog::MakeData(const KelvSessionPlayer& player, Object& parent, float valueWidth,
                                                 bool) {
    const KelvSessionPlayer* p = &player;
    const double s = player.Player().GetAdvancementValue(KelvAPType::Statistics);
    std::vector<StatRow> rows = {
        {"Money:", [p] { return MoneyText(p->Money); }},
        {"Money per second:", [p] { return MoneyText(p->Stats.MoneyPerSecond); }},
        {"Total money earned:", [p] { return MoneyText(p->TotalMoneyEarned()); }},
    };
    // Unlike the armies, money has only one additional step: 3 rows at a value of 0, and 9 from 1
    // upwards.
    if (s >= 1) {
        const std::pair<const char*, KelvMoneySource> sources[] = {
            {"Total money from territories:", KelvMoneySource::Territories},
            {"Total money from bonuses:", KelvMoneySource::Bonuses},
            {"Total money from selling ore:", KelvMoneySource::SellingOre},
            {"Total money from selling alloys:", KelvMoneySource::SellingAlloys},
            {"Total money from selling items:", KelvMoneySource::SellingItems},
            {"Total money from caches:", KelvMoneySource::Cache},
        };
        for (const auto& [name, source] : sources) {
            // The source is captured by value because the array it comes from is gone once this
            // method returns.
            rows.push_back({name, [p, source] { return MoneyText(From(p->MoneySources, source)); }});
        }
    }
    return MakeRows(parent, valueWidth, kMoneyColor, std::move(rows));
}

std::string ArmiesHoverDialog::Heading() const {
    return "Armies";
}

std::string MoneyHoverDialog::Heading() const {
    return "Money";
}

std::function<void()> ArmiesHoverDialog::Make(Object& parent) {
    // The session must already have its player when the panel opens, as the pointer is
    // dereferenced without a test.
    return MakeData(*_root.SessionPlayer, parent, kHoverValueWidth, false);
}

Object& ArmiesHoverDialog::Counter() const {
    return *_root.ArmiesContainer;
}

std::function<void()> MoneyHoverDialog::Make(Object& parent) {
    return MakeData(*_root.SessionPlayer, parent, kHoverValueWidth, false);
}

Object& MoneyHoverDialog::Counter() const {
    return *_root.MoneyContainer;
}

// The modifiers.

ModifierBreakdownDialog::ModifierBreakdownDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {}

void ModifierBreakdownDialog::Build() {
    DialogWindow("Modifiers", Scroll(Column().Gap(Theme::kTightGap).As(MainContainer)).MaxHeight(kModifiersHeight),
                 Actions(SecondaryButton(RefreshBtn, "Refresh"), CancelButton("Close")))
        .MaxWidth(kModifiersWidth);
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(); });
    // The window starts with an empty container, so the first list is filled here, after the
    // window has created that container.
    Refresh();
}

void ModifierBreakdownDialog::Refresh() {
    // Old cards go first, or each refresh would append a second list. Which cards were expanded is
    // not remembered.
    MainContainer->DestroyChildren();
    // The breakdowns are worked out from the session at this moment; the cards do not follow later
    // changes until the next refresh.
    for (const ModifierBreakdown& breakdown : ModifierBreakdown::GetAll(*_root.Session)) {
        CreateRow(breakdown);
    }
}

// Shares are stored as fractions and shown as percentages: a factor of 0.8 reads "x80%" and an
// added share of 0.25 reads "+25%". A raw sum is shown without scaling.
std::string ModifierBreakdownDialog::PartText(const ModifierBreakdown& breakdown, double value) {
    switch (breakdown.Type) {
        case ModifierBreakdownType::Multiplied: return "x" + std::to_string(SharedUtility::Round(value * 100)) + "%";
        case ModifierBreakdownType::RawSum: return "+" + SharedUtility::DoubleToString(value);
        case ModifierBreakdownType::PercentSum: return "+" + std::to_string(SharedUtility::Round(value * 100)) + "%";
    }
    // Reached only by a type without a case above, so a new breakdown type needs its own case or
    // its card cannot be built once it has parts.
    throw std::logic_error("ModifierBreakdownType");
}

void ModifierBreakdownDialog::CreateRow(const ModifierBreakdown& breakdown) {
    Object& main = CardPanel().Gap(0).Padding(Theme::kDenseGap).Named("main").AddTo(*MainContainer);
    Object& row =
        Row().Gap(Theme::kDenseGap).Padding(Theme::kDenseGap).Align(Alignment::MiddleLeft).Named("row").AddTo(main);
    Paragraph(breakdown.Description).Grow().AddTo(row);
    Line(breakdown.SumString()).RightAligned().Width(kFigureWidth).AddTo(row);
    ButtonRef expand;
    IconButton(expand, "expand_more").AddTo(row);
    // Without parts there is nothing to unfold, so the button stays visible but cannot be pressed.
    expand->SetInteractable(!breakdown.Modifiers.empty());
    Handle<PanelSlideAnimation> slide;
    ObjectRef bodyRef;
    SlidingPanel(slide, Column().Gap(Theme::kDenseGap).Padding(Theme::kDenseGap).Named("body").As(bodyRef))
        .Named("slide")
        .AddTo(main);
    // The sliding panel has to be built first, since that fills the reference to the body that the
    // parts are added to.
    Object* body = bodyRef.Get();
    for (const auto& [name, value] : breakdown.Modifiers) {
        Object& part = Row().Gap(Theme::kDenseGap).Padding(Theme::kDenseGap).Named("modrow").AddTo(*body);
        Caption(RichTextUtility::Literal(name)).Grow().AddTo(part);
        Caption(PartText(breakdown, value)).RightAligned().Width(kFigureWidth).AddTo(part);
    }
    // The note on chained factors makes sense only from two factors on: 0.8 * 0.8 leaves 0.64 of
    // the price, a discount of 36% and not 40%.
    if (breakdown.Type == ModifierBreakdownType::Multiplied && breakdown.Modifiers.size() > 1) {
        Caption(
            "Each modifier is multiplied in succession.  For example, two 20% discounts would be: 1.0 - 0.8 * "
            "0.8 = 36%")
            .FontSize(Theme::kFinePrintSize)
            .AddTo(*body);
    }
    Button* button = expand.Get();
    // The button is captured as a plain pointer and used only behind the test of the slide, which
    // belongs to the same card.
    expand->Clicked.Add(*this, [slide, button] {
        if (slide) {
            // The panel itself is asked for its state, so no separate flag can disagree with it,
            // and the icon is set from the same answer.
            const bool open = !slide->IsExpanded();
            slide->ExpandOrCollapse(open);
            button->SetIcon(open ? "expand_less" : "expand_more");
        }
    });
}

ModifierBreakdownDialog& ModifierBreakdownDialog::Open(KelvSessionScene& root) {
    return ShowSoleDialog<ModifierBreakdownDialog>(root.GenericContainer(), root.Stack(), root);
}

void KelvCounterDialogs::Install() {
    KelvSessionScene::DialogHooks().MoneyHover = [](KelvSessionScene& root) -> Object* {
        return &ShowDialog<MoneyHoverDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
    KelvSessionScene::DialogHooks().ArmiesHover = [](KelvSessionScene& root) -> Object* {
        return &ShowDialog<ArmiesHoverDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
    KelvSessionScene::DialogHooks().RefreshHover = [](Object& dialog) {
        // The screen hands back the object that one of the two hover hooks returned. Looking for
        // the common base class serves both panels, and an object without one is ignored.
        if (const KelvCounterHoverDialog* open = dialog.Get<KelvCounterHoverDialog>()) {
            open->Refresh();
        }
    };
    KelvSessionScene::DialogHooks().VictoryStats = [](const KelvSessionPlayer& player,
                                                      Object& parent) -> std::function<void()> {
        // Both sets go into the same parent, so the order of these two calls puts the money rows
        // above the armies rows.
        std::function<void()> money = MoneyHoverDialog::MakeData(player, parent, kHoverValueWidth, true);
        std::function<void()> armies = ArmiesHoverDialog::MakeData(player, parent, kHoverValueWidth, true);
        return [money = std::move(money), armies = std::move(armies)] {
            money();
            armies();
        };
    };
    KelvSessionScene::DialogHooks().ModifierBreakdown = [](KelvSessionScene& root) -> Object* {
        return &ModifierBreakdownDialog::Open(root).Owner();
    };
}

}  // namespace quorvel
