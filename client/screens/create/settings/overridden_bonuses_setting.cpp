/*
 * Lets the player type a value for the bonuses of a map and reads back the ones that differ.
 * SetState builds the rows from the map and the current overrides, so it has to run before
 * ValidateBoxes or GetState has anything to look at. Both of those read the text of the boxes
 * through _rows, and GetState also uses the order that SetState noted. Build must come before all
 * of them, because it creates the container that the rows go into.
 */
#include "client/screens/create/settings/overridden_bonuses_setting.hpp"

#include <algorithm>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The bonuses' rows: each bonus's default in a column, so that the fields line up, in rows as tall as a field.
constexpr float kDefaultColumn = 100;
constexpr float kBonusRowHeight = 30;

// Tints of the theme's own box for a bonus worth more, or less, than the map gives it.
constexpr Color kMore = Theme::kSuccess.WithAlpha(0.18f);
constexpr Color kLess = Theme::kDanger.WithAlpha(0.18f);

}  // namespace

OverriddenBonusesSetting::OverriddenBonusesSetting(StackRef stack)
    : SettingControl(std::move(stack), "Overridden Bonuses") {}

void OverriddenBonusesSetting::Build() {
    Content(Column(Row(Subheading("Bonus values").Grow(), WikiButton()).Gap(Theme::kItemGap),
                   Caption("A bonus can give more or fewer armies in this game than the map says."),
                   Column().Gap(Theme::kTightGap).As(MainContainer))
                .Gap(Theme::kItemGap));
    WireWikiButton();
}

// The tint compares the typed number with the map's own. With an amount of 4, typing 6 gives
// kMore, 2 gives kLess and 4 gives the plain kSunken. Text that is no whole number, such as a box
// being emptied, leaves the last tint.
void OverriddenBonusesSetting::Colour(InputField& box, int amount) {
    const std::optional<int> typed = SharedUtility::TryParseInt(box.Text());
    if (!typed) {
        return;
    }
    PmqExtenz::SetBackgroundColor(box, *typed > amount ? kMore : *typed < amount ? kLess : Theme::kSunken);
}

void OverriddenBonusesSetting::SetState(const Bonuses& overrides, const MapDetails& map) {
    MainContainer->DestroyChildren();
    _rows.clear();
    // An override whose bonus the map lacks is listed here but gets no row, so GetState leaves it
    // out.
    _shownOrder.assign(Keys(overrides).begin(), Keys(overrides).end());
    std::vector<const BonusDetails*> bonuses;
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        bonuses.push_back(&bonus);
    }
    // Sorting by lower-cased name ignores case, and the stable sort leaves bonuses of equal name
    // in the map's order.
    std::ranges::stable_sort(bonuses, {}, [](const BonusDetails* bonus) { return ToLower(bonus->Name); });
    // With the room reserved, emplace_back does not reallocate, so a reference to an earlier row's
    // Box stays valid while later rows are added.
    _rows.reserve(bonuses.size());
    for (const BonusDetails* bonus : bonuses) {
        BonusRow& row = _rows.emplace_back(BonusRow{bonus->ID, bonus->Amount, {}});
        Append(Node(*MainContainer),
               {Row(Line(RichTextUtility::Literal(bonus->Name)).Grow().Named("BonusName"),
                    Caption("(default " + std::to_string(bonus->Amount) + ")").Width(kDefaultColumn).Named("Default"),
                    NumberField(row.Box))
                    .Gap(Theme::kItemGap)
                    .MinHeight(kBonusRowHeight)
                    .Named("Bonus_" + std::to_string(bonus->ID.GetValue()))});
        // The handler is added before the first SetText, so that filling the box can colour it
        // too. It captures copies, not the row or the map's record.
        row.Box->ValueChanged.Add(
            [box = row.Box, amount = bonus->Amount](const std::string&) { Colour(*box, amount); });
        const auto overridden = overrides.find(bonus->ID);
        row.Box->SetText(std::to_string(overridden != overrides.end() ? overridden->second : bonus->Amount));
    }
}

bool OverriddenBonusesSetting::ValidateBoxes(StackRef stack, bool showAlerts) const {
    for (const BonusRow& row : _rows) {
        if (row.Box->Text().empty()) {
            return AlertVM::DoPopupIf(stack, showAlerts, "Overridden bonus box cannot be blank");
        }
    }
    return true;
}

OverriddenBonusesSetting::Bonuses OverriddenBonusesSetting::GetState() const {
    Bonuses typed;
    for (const BonusRow& row : _rows) {
        if (const std::optional<int> value = SharedUtility::TryParseInt(row.Box->Text());
            value && *value != row.Amount) {
            typed.emplace(row.ID, *value);
        }
    }
    // Overrides left as they were stay in their place, so that an untouched page changes nothing.
    Bonuses result;
    // The overrides shown come first, in their old order. The loop below then offers every typed
    // value, and emplace skips an ID that is already in, so only new overrides are added at the
    // end.
    for (const BonusIDType id : _shownOrder) {
        if (const auto kept = typed.find(id); kept != typed.end()) {
            result.emplace(id, kept->second);
        }
    }
    for (const auto& [id, value] : typed) {
        result.emplace(id, value);
    }
    return result;
}

}  // namespace quorvel
