#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/content.hpp"

namespace quorvel::engine {

/// A style of button, used as a word: `PrimaryButton(OkayBtn, "OK")`, `SecondaryButton("Copy", [this] { Copy(); })`.
struct ButtonKind {
    Color Fill;
    Color TextColor;
    Color BorderColor = kClear;
    float SidePadding = Theme::kControlPadding;

    Node operator()(ButtonRef& member, std::string text = {}) const;
    Node operator()(std::string text, std::function<void()> onClick = {}) const;
};

// The game's one language of buttons: a screen has at most one primary button and the rest are secondary; an answer
// that destroys or gives up something is a danger button, whatever its neighbours; "Cancel" is never coloured.

/// The one thing to do on a screen.
inline constexpr ButtonKind PrimaryButton{Theme::kAccent, Theme::kOnAccent};
/// Every other choice, "Cancel" and "No" among them.
inline constexpr ButtonKind SecondaryButton{Theme::kRaised, Theme::kStrongText, Theme::kBorder};
/// An answer that cannot be taken back: delete, surrender, start over.
inline constexpr ButtonKind DangerButton{Theme::kDangerFill, Theme::kOnDanger};
/// Text alone, for a quiet way out beside a form.
inline constexpr ButtonKind GhostButton{kClear, Theme::kText};
inline constexpr ButtonKind LinkButton{kClear, Theme::kAccent, kClear, Theme::kItemGap};

/// Gives a button the look of another kind, as a toggle does to show its state.
void Restyle(Button& button, const ButtonKind& kind);

/// A round button with only an icon. It is named after the icon.
Node IconButton(Out<Button> member, std::string icon);
Node IconButton(std::string icon, std::function<void()> onClick);
/// A pill for filters and tags, lit while the button `IsSelected`.
Node Chip(Out<Button> member, std::string text = {});

/// The hint is a caption under the text.
Node CheckBox(Out<Toggle> member, TextSource text = {}, TextSource hint = {});
/// Belongs to the `RadioGroup` around it.
Node RadioButton(Out<Toggle> member, TextSource text = {}, TextSource hint = {});
/// A setting that takes effect at once: the text on the left, the switch on the right.
Node SwitchRow(Out<Toggle> member, TextSource text = {}, TextSource hint = {});

/// In whole numbers; `FractionSlider` is continuous.
Node SliderBar(Out<Slider> member, int min = 0, int max = 100, int value = 0);
Node FractionSlider(Out<Slider> member, float min = 0, float max = 1, float value = 0);
Node DropdownBox(Out<Dropdown> member, std::vector<std::string> options = {});

Node TextField(Out<InputField> member, std::string placeholder = {});
Node PasswordField(Out<InputField> member, std::string placeholder = {});
Node SearchField(Out<InputField> member, std::string placeholder = "Search");
/// Narrow, for whole numbers; `DecimalField` also takes a point.
Node NumberField(Out<InputField> member, std::string placeholder = {});
Node DecimalField(Out<InputField> member, std::string placeholder = {});
/// Several lines; it grows with its text, up to eight lines or `lines` if that is more.
Node TextArea(Out<InputField> member, std::string placeholder = {}, int lines = 4);

/// One tab, underlined while the button `IsSelected`, for a `TabRow` that other code drives.
Node TabButton(Out<Button> member, std::string text = {});
/// The line of tabs, which scrolls sideways when they do not fit.
Node TabRow(Nodes tabs);
/// Tabs that keep one selected and report its index.
Node TabBar(Out<TabStrip> member, const std::vector<std::string>& titles);
/// The same as a compact switch between two to four short choices.
Node Segmented(Out<TabStrip> member, const std::vector<std::string>& titles);

struct TabPage {
    std::string Text;
    Node Content;
};

/// Tabs above the content that they switch: `TabPages(Tabs, {{"Players", List(...)}, {"Chat", Column(...)}})`.
Node TabPages(Out<TabStrip> member, const std::vector<TabPage>& pages);

}  // namespace quorvel::engine
