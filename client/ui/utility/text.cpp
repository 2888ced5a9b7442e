/*
 * Joins text and controls to the rest of the client: it censors words, turns addresses into button
 * actions, and keeps sliders and text fields in step. Both kinds of link button end in FollowLink,
 * which tries the game's own screens before the browser; they differ in the test that an address
 * must pass when the button is set up. Both slider functions go through LinkBothWays, and supply
 * only the way to format a value and to parse a text.
 */
#include "client/ui/utility/text.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel::Utility {

using namespace engine;

namespace {

/// Ties a slider to a field, without letting a change that one makes to the other come back to it. `watchSlider`
/// hands its argument every value that the slider takes.
void LinkBothWays(const auto& watchSlider, const Component& slider, InputField& box, auto format, auto parseInto) {
    // Both handlers below copy this lambda, and the copies share one flag through the shared_ptr.
    // With a flag each, neither would see that the other is at work.
    const auto relay = [busy = std::make_shared<bool>(false)](const auto& change) {
        if (std::exchange(*busy, true)) {
            return;
        }
        // A scope guard: it clears the flag even if the change throws, and does not free the bool,
        // which the shared_ptr owns. It is made after the early return, so a nested call cannot
        // clear the flag of the outer one.
        const std::unique_ptr<bool, void (*)(bool*)> release(busy.get(), [](bool* flag) { *flag = false; });
        change();
    };
    watchSlider([=, field = InputFieldRef(box)](auto value) {
        if (field) {
            relay([&] { field->SetText(format(value)); });
        }
    });
    box.ValueChanged.Add(slider, [=](const std::string& text) { relay([&] { parseInto(text); }); });
}

}  // namespace

std::string Censor(std::string_view raw) {
    if (!ConfigurationVM::CensorInappropriateWords.Get()) {
        return std::string(raw);
    }
    // Built once, by the first call that gets past the option above, so later changes to the list
    // have no effect. Each entry is one alternative of the pattern.
    static const Regex kWords(fmt::format("{}", fmt::join(ConfigurationVM::InappropriateWords, "|")),
                              {.IgnoreCase = true});
    // One star stands for each UTF-16 unit, so a matched character that needs a surrogate pair
    // becomes two stars.
    return kWords.Replace(raw, [](const RegexMatch& match) { return std::string(Utf16Length(match.Group(0)), '*'); });
}

std::string MakeLink(std::string_view link) {
    const std::string trimmed(Trim(link));
    const std::string lowered = ToLower(trimmed);
    // Only the test uses the lowered copy. The result keeps its capitals, since the path of an
    // address may be case-sensitive.
    return lowered.starts_with("http://") || lowered.starts_with("https://") ? trimmed : "http://" + trimmed;
}

void FollowLink(StackRef stack, const std::string& url) {
    const std::vector<Action> actions = Shell().ParseUrl(stack, url, false);
    if (actions.empty()) {
        Browser::Open(url);
    }
    for (const Action& action : actions) {
        action();
    }
}

void MakeLink(Button& button, StackRef stack, std::string url) {
    // A page of a web site that is not set leads nowhere: the button goes.
    if (!CanOpen(url) && Shell().ParseUrl(stack, url, false).empty()) {
        button.Owner().SetActive(false);
        return;
    }
    // The address is parsed again at the click, so its actions are made then and not kept from the
    // test above.
    button.Clicked.Add([stack, url = std::move(url)] { FollowLink(stack, url); });
}

bool IsSafeServerLink(StackRef stack, const std::string& url) {
    return !Shell().ParseUrl(stack, url, false).empty() || IsWebAddress(url);
}

void MakeServerLink(Button& button, StackRef stack, std::string url) {
    if (!IsSafeServerLink(stack, url)) {
        button.Owner().SetActive(false);
        return;
    }
    button.Clicked.Add([stack, url = std::move(url)] { FollowLink(stack, url); });
}

void LinkSliderAndTextBox(Slider& slider, InputField& box) {
    LinkBothWays([&](auto relay) { slider.ValueChanged.Add(box, std::move(relay)); }, slider, box,
                 [&slider](float value) { return ZkUtility::FormatFloat(value, slider.IsWholeNumbers() ? 0 : 1); },
                 [&slider](const std::string& text) {
                     // The finite test matters because std::clamp hands a NaN straight through.
                     if (const auto number = SharedUtility::TryParseDouble(text); number && std::isfinite(*number)) {
                         // On a slider from 0 to 100, typing 250 sets 100, while the field keeps
                         // "250" because the busy flag drops the echo.
                         slider.SetValue(static_cast<float>(std::clamp<double>(*number, slider.Min(), slider.Max())));
                     }
                 });
}

void LinkSliderAndTextBoxLargeNumbers(SliderDouble& slider, InputField& box, bool suppressPartial) {
    LinkBothWays([&](auto relay) { slider.OnValueChanged(std::move(relay)); }, slider.Control(), box,
                 [suppressPartial](double value) {
                     return LargeNumberFormatter::FormatNumber(value, suppressPartial, 2, 0, false);
                 },
                 [&slider](const std::string& text) {
                     if (const auto number = LargeNumberFormatter::TryParse(text); number && std::isfinite(*number)) {
                         slider.SetValue(*number);
                     }
                 });
}

void LaunchInsufficientCoinsMessage(StackRef stack, std::string message) {
    if (CoinSales::Available()) {
        CoinSales::TellShortfall(stack, message);
        return;
    }
    AlertVM::DoPrompt(stack, CoinSales::Explain(message), {"Cancel"}, [](int) {});
}

}  // namespace quorvel::Utility
