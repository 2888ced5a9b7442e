#include "client/ui/mods/script_ui.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

using namespace engine;
using namespace scriptui;

namespace {

// A mod's number input, whose field and slider mods size themselves and place in rows of their own making: the
// least sizes and the gap are those that mods' layouts were made against.
constexpr float kModNumberWidth = 40;
constexpr float kModSliderWidth = 100;
constexpr float kModNumberGap = 5;

constexpr auto kArea = "ScriptUI";
constexpr float kControlHeight = 30;
constexpr float kGroupGap = 3;
/// The answer of an intercepting function that hands the click back to the game.
constexpr double kCancelClickIntercept = 303030;
/// The slider of a number field moves over this range until the mod sets another.
constexpr float kDefaultSliderMax = 100;

/// One member of an object kind: "Get" and "Set" followed by its name.
struct Member {
    std::string Name;
    std::function<ScriptValue(Object&)> Get;
    std::function<void(ScriptUI::State&, Object&, const ScriptValue&)> Set;
};

struct Kind {
    std::string Name;
    std::function<Object&()> Make;
    std::vector<Member> Members;
};

Label& LabelOf(Object& object) {
    return object.Get<Label>() ? object.Require<Label>() : object.RequireInChildren<Label>();
}

/// The text of a number as the box shows it.
std::string NumberText(float value, bool wholeNumbers) {
    if (wholeNumbers) {
        return fmt::format("{}", static_cast<int>(std::trunc(value)));
    }
    return ZkUtility::FormatFloat(value, 1);
}

Member Size(std::string name, Axis axis, float SizeOverride::*field, void (LayoutElement::*set)(Axis, float)) {
    return {name,
            [=](Object& object) -> ScriptValue {
                return static_cast<double>(object.GetOrAdd<LayoutElement>().Along(axis).*field);
            },
            [=, name = name](ScriptUI::State&, Object& object, const ScriptValue& value) {
                (object.GetOrAdd<LayoutElement>().*set)(axis, ScriptUI::ShownSize(value, name));
            }};
}

Member Interactable(std::function<std::vector<Selectable*>(Object&)> controls) {
    return {"Interactable", [=](Object& object) -> ScriptValue { return controls(object).front()->IsInteractable(); },
            [=](ScriptUI::State&, Object& object, const ScriptValue& value) {
                const bool on = Import::Boolean(value);
                for (Selectable* control : controls(object)) {
                    control->SetInteractable(on);
                }
            }};
}

template <class T>
std::function<std::vector<Selectable*>(Object&)> Own() {
    return [](Object& object) { return std::vector<Selectable*>{&object.RequireInChildren<T>()}; };
}

Member TextOf(std::function<Label&(Object&)> label) {
    return {"Text", [=](Object& object) -> ScriptValue { return label(object).Text(); },
            [=](ScriptUI::State&, Object& object, const ScriptValue& value) {
                label(object).SetText(ScriptUI::ShownText(value, "A text"));
            }};
}

Object& GroupObject(std::string name, Axis direction) {
    Object& object = Object::CreateUi(std::move(name));
    const GroupSettings settings{
        .Padding = Insets::All(kGroupGap), .Spacing = kGroupGap, .ChildAlignment = Alignment::MiddleLeft};
    LayoutGroup* group = nullptr;
    if (direction == kHorizontal) {
        group = &object.Add<HorizontalLayoutGroup>(settings);
    } else {
        group = &object.Add<VerticalLayoutGroup>(settings);
    }
    Assert::Fatal(group != nullptr, "horz is null");
    return object;
}

Member Center() {
    return {"Center",
            [](Object& object) -> ScriptValue {
                return object.Require<LinearLayoutGroup>().Settings().ChildAlignment == Alignment::MiddleCenter;
            },
            [](ScriptUI::State&, Object& object, const ScriptValue& value) {
                object.Require<LinearLayoutGroup>().SetChildAlignment(Import::Boolean(value) ? Alignment::MiddleCenter
                                                                                             : Alignment::MiddleLeft);
            }};
}

Object& WithMinHeight(const Node& node) {
    node.MinHeight(kControlHeight);
    return node.Get();
}

}  // namespace

/// What the functions that the script holds share with the host. It outlives the `ScriptUI` while the script or a
/// control still needs it.
struct ScriptUI::State : std::enable_shared_from_this<State> {
    StackRef Stack;
    std::weak_ptr<IScriptHost> Script;
    Handle<Object> GenericContainer;
    ErrorHandler OnError;
    std::optional<ScriptUILiveGame> Live;

    /// Every root and every object made, by id. Entries stay when their objects are destroyed.
    Dictionary<Guid, Handle<Object>> Elements;
    Dictionary<Guid, const Kind*> KindOf;
    /// The roots of every invocation, which a script may never destroy.
    HashSet<Guid> Roots;
    /// The function bound to each object's click or change.
    Dictionary<Guid, ScriptFunction> Bound;

    static const std::vector<Kind>& Kinds();

    TablePtr TableOf(const Guid& id, const Kind* kind);
    Guid IdOf(const ScriptValue& object, std::string_view what) const;
    ScriptValue Create(const Kind& kind, const ScriptValue& parent);
    void Destroy(const ScriptValue& object);
    bool IsDestroyed(const ScriptValue& object) const;
    void Bind(Object& object, const ScriptValue& function);
    void Fire(const Object& object, const Guid& id, std::vector<ScriptValue> args);
    void Call(const ScriptFunction& function, const std::vector<ScriptValue>& args);
};

const std::vector<Kind>& ScriptUI::State::Kinds() {
    static const std::vector<Kind> kinds = [] {
        const auto buttonLabel = [](Object& object) -> Label& { return object.RequireInChildren<Label>(); };
        std::vector<Kind> all;
        all.push_back({"HorizontalLayoutGroup",
                       []() -> Object& { return GroupObject("HorizontalLayoutGroup", kHorizontal); },
                       {Center()}});
        all.push_back({"VerticalLayoutGroup",
                       []() -> Object& { return GroupObject("VerticalLayoutGroup", kVertical); },
                       {Center()}});
        all.push_back(
            {"Label",
             []() -> Object& { return Paragraph("").Tint(Theme::kText).Plain().Named("Unnamed").Get(); },
             {TextOf(LabelOf),
              {"Color", [](Object& object) -> ScriptValue { return ColorToString(LabelOf(object).GetColor()); },
               [](State&, Object& object, const ScriptValue& value) {
                   LabelOf(object).SetColor(ParseColor(Import::String(value)));
               }}}});
        all.push_back(
            {"Button",
             []() -> Object& {
                 ButtonRef button;
                 return WithMinHeight(SecondaryButton(button, " ").Plain());
             },
             {TextOf(buttonLabel),
              {"Color",
               [](Object& object) -> ScriptValue { return ColorToString(object.Require<Graphic>().GetColor()); },
               [](State&, Object& object, const ScriptValue& value) {
                   Button& button = object.Require<Button>();
                   const Color textColor = button.Owner().RequireInChildren<Label>().GetColor();
                   object.Require<Graphic>().SetColor(SafeButtonColor(ParseColor(Import::String(value))));
                   button.SetTextColor(textColor);
               }},
              {"TextColor",
               [](Object& object) -> ScriptValue {
                   return ColorToString(object.RequireInChildren<Label>().GetColor());
               },
               [](State&, Object& object, const ScriptValue& value) {
                   object.Require<Button>().SetTextColor(ParseColor(Import::String(value)));
               }},
              {"OnClick", [](Object&) -> ScriptValue { return {}; },
               [](State& state, Object& object, const ScriptValue& value) { state.Bind(object, value); }},
              Interactable(Own<Button>())}});
        all.push_back({"Empty", []() -> Object& { return Object::CreateUi("Empty"); }, {}});
        all.push_back({"CheckBox",
                       []() -> Object& {
                           ToggleRef toggle;
                           LabelRef label;
                           return WithMinHeight(CheckBox(toggle, {label, ""}).Plain());
                       },
                       {TextOf(buttonLabel),
                        {"IsChecked", [](Object& object) -> ScriptValue { return object.Require<Toggle>().IsOn(); },
                         [](State&, Object& object, const ScriptValue& value) {
                             object.Require<Toggle>().SetIsOn(Import::Boolean(value));
                         }},
                        {"OnValueChanged", [](Object&) -> ScriptValue { return {}; },
                         [](State& state, Object& object, const ScriptValue& value) { state.Bind(object, value); }},
                        Interactable(Own<Toggle>())}});
        all.push_back({"TextInputField",
                       []() -> Object& {
                           InputFieldRef field;
                           return WithMinHeight(TextField(field));
                       },
                       {{"PlaceholderText",
                         [](Object& object) -> ScriptValue { return object.Require<InputField>().Placeholder(); },
                         [](State&, Object& object, const ScriptValue& value) {
                             object.Require<InputField>().SetPlaceholder(ShownText(value, "A placeholder"));
                         }},
                        {"Text", [](Object& object) -> ScriptValue { return object.Require<InputField>().Text(); },
                         [](State&, Object& object, const ScriptValue& value) {
                             object.Require<InputField>().SetText(ShownText(value, "A text"));
                         }},
                        {"CharacterLimit",
                         [](Object& object) -> ScriptValue {
                             return static_cast<double>(object.Require<InputField>().Rules().CharacterLimit);
                         },
                         [](State&, Object& object, const ScriptValue& value) {
                             object.Require<InputField>().SetCharacterLimit(Import::Int32(value));
                         }},
                        Interactable(Own<InputField>())}});
        const auto box = [](Object& object) -> InputField& { return object.RequireInChildren<InputField>(); };
        const auto slider = [](Object& object) -> Slider& { return object.RequireInChildren<Slider>(); };
        all.push_back(
            {"NumberInputField",
             []() -> Object& {
                 InputFieldRef field;
                 SliderRef bar;
                 const Node node =
                     Row(NumberField(field).MinWidth(kModNumberWidth).MinHeight(kControlHeight),
                         SliderBar(bar, 0, static_cast<int>(kDefaultSliderMax), 0).MinWidth(kModSliderWidth))
                         .Named("NumberInputField")
                         .Gap(kModNumberGap);
                 field->SetAlignment(HorizontalAlignment::Center);
                 field->SetPlaceholder({});
                 field->SetText("0");
                 Utility::LinkSliderAndTextBox(*bar, *field);
                 return WithMinHeight(node);
             },
             {{"Value",
               [=](Object& object) -> ScriptValue {
                   return SharedUtility::TryParseDouble(box(object).Text()).value_or(0);
               },
               [=](State&, Object& object, const ScriptValue& value) {
                   const bool whole = slider(object).IsWholeNumbers();
                   const float number = whole ? static_cast<float>(Import::Int32(value)) : Import::Single(value);
                   box(object).SetText(NumberText(number, whole));
               }},
              {"WholeNumbers", [=](Object& object) -> ScriptValue { return slider(object).IsWholeNumbers(); },
               [=](State&, Object& object, const ScriptValue& value) {
                   const bool whole = Import::Boolean(value);
                   slider(object).SetWholeNumbers(whole);
                   box(object).SetContentType(whole ? ContentType::IntegerNumber : ContentType::DecimalNumber);
               }},
              {"BoxPreferredWidth",
               [=](Object& object) -> ScriptValue {
                   return static_cast<double>(box(object).Owner().GetOrAdd<LayoutElement>().Width().Preferred);
               },
               [=](State&, Object& object, const ScriptValue& value) {
                   box(object).Owner().GetOrAdd<LayoutElement>().SetPreferred(kHorizontal,
                                                                              ShownSize(value, "BoxPreferredWidth"));
               }},
              {"SliderPreferredWidth",
               [=](Object& object) -> ScriptValue {
                   return static_cast<double>(slider(object).Owner().GetOrAdd<LayoutElement>().Width().Preferred);
               },
               [=](State&, Object& object, const ScriptValue& value) {
                   slider(object).Owner().GetOrAdd<LayoutElement>().SetPreferred(
                       kHorizontal, ShownSize(value, "SliderPreferredWidth"));
               }},
              {"SliderMinValue",
               [=](Object& object) -> ScriptValue { return static_cast<double>(slider(object).Min()); },
               [=](State&, Object& object, const ScriptValue& value) {
                   Slider& bar = slider(object);
                   bar.SetRange(Import::Single(value), bar.Max());
               }},
              {"SliderMaxValue",
               [=](Object& object) -> ScriptValue { return static_cast<double>(slider(object).Max()); },
               [=](State&, Object& object, const ScriptValue& value) {
                   Slider& bar = slider(object);
                   bar.SetRange(bar.Min(), Import::Single(value));
               }},
              Interactable([=](Object& object) {
                  return std::vector<Selectable*>{&box(object), &slider(object)};
              })}});
        return all;
    }();
    return kinds;
}

TablePtr ScriptUI::State::TableOf(const Guid& id, const Kind* kind) {
    auto table = std::make_shared<ScriptTable>();
    table->Add("id", id.ToString());
    if (!kind) {
        return table;
    }
    static const std::array<Member, 4> kLayout = {
        Size("PreferredWidth", kHorizontal, &SizeOverride::Preferred, &LayoutElement::SetPreferred),
        Size("PreferredHeight", kVertical, &SizeOverride::Preferred, &LayoutElement::SetPreferred),
        Size("FlexibleWidth", kHorizontal, &SizeOverride::Flexible, &LayoutElement::SetFlexible),
        Size("FlexibleHeight", kVertical, &SizeOverride::Flexible, &LayoutElement::SetFlexible)};
    const auto add = [&](const Member& member) {
        const std::shared_ptr<State> self = shared_from_this();
        table->Add("Set" + member.Name, MakeNative<1>([self, id, &member, kind](const ScriptValue& value) {
                       Object* object = self->Elements.at(id).Get();
                       if (!object) {
                           throw ScriptRuntimeError("This object has been destroyed");
                       }
                       member.Set(*self, *object, value);
                       return ScriptValue(self->TableOf(id, kind));
                   }));
        table->Add("Get" + member.Name, MakeNative<0>([self, id, &member] {
                       Object* object = self->Elements.at(id).Get();
                       if (!object) {
                           throw ScriptRuntimeError("This object has been destroyed");
                       }
                       return member.Get(*object);
                   }));
    };
    for (const Member& member : kLayout) {
        add(member);
    }
    for (const Member& member : kind->Members) {
        add(member);
    }
    return table;
}

Guid ScriptUI::State::IdOf(const ScriptValue& object, std::string_view what) const {
    const auto* table = std::get_if<TablePtr>(&object);
    const ScriptValue* id = table ? (*table)->Find("id") : nullptr;
    const auto* text = id ? std::get_if<std::string>(id) : nullptr;
    const std::optional<Guid> parsed = text ? Guid::TryParse(*text) : std::nullopt;
    if (!parsed) {
        throw ScriptRuntimeError(fmt::format("Expected a UI object for {}, found {}", what, KindName(object)));
    }
    return *parsed;
}

ScriptValue ScriptUI::State::Create(const Kind& kind, const ScriptValue& parentArg) {
    // Objects that the mod has destroyed keep their entries, so that their IDs still read as destroyed.
    if (Elements.size() >= MostObjects && std::ranges::count_if(Elements, [](const auto& entry) {
                                              return static_cast<bool>(entry.second);
                                          }) >= static_cast<std::ptrdiff_t>(MostObjects)) {
        throw ScriptRuntimeError(
            fmt::format("A mod's window may hold at most {} objects: this {} is one more", MostObjects, kind.Name));
    }
    Object& made = kind.Make();
    const Handle<Object> madeHandle = made;
    try {
        if (IsNil(parentArg)) {
            throw ScriptRuntimeError("You must pass a root element to the UI.Create functions");
        }
        const auto found = Elements.find(IdOf(parentArg, "the parent"));
        if (found == Elements.end()) {
            throw ScriptRuntimeError("Could not find the parent element");
        }
        Object* parent = found->second.Get();
        if (!parent) {
            LoggingVM::Log(kArea, "Ignoring CreateObject call since parent is null");
            made.Destroy();
            return {};
        }
        made.SetParent(parent);
    } catch (...) {
        if (madeHandle) {
            made.Destroy();
        }
        throw;
    }
    const Guid id = Guid::NewGuid();
    Elements.emplace(id, made);
    KindOf.emplace(id, &kind);
    LayoutElement& element = made.GetOrAdd<LayoutElement>();
    element.SetFlexible(kHorizontal, 0);
    element.SetFlexible(kVertical, 0);
    // The controls keep this alive, so that they work as long as they last.
    const std::shared_ptr<State> self = shared_from_this();
    if (Button* button = made.Get<Button>()) {
        button->Clicked.Add(made, [self, id, &made] { self->Fire(made, id, {}); });
    } else if (Toggle* toggle = made.Get<Toggle>()) {
        toggle->ValueChanged.Add(made, [self, id, &made](bool on) { self->Fire(made, id, {on}); });
    }
    return TableOf(id, &kind);
}

void ScriptUI::State::Destroy(const ScriptValue& object) {
    const Guid id = IdOf(object, "UI.Destroy");
    if (Roots.contains(id)) {
        throw ScriptRuntimeError("You cannot destroy the root object");
    }
    const auto found = Elements.find(id);
    if (found == Elements.end()) {
        throw ScriptRuntimeError("Could not find element to destroy");
    }
    if (Object* target = found->second.Get()) {
        target->Destroy();
    }
}

bool ScriptUI::State::IsDestroyed(const ScriptValue& object) const {
    if (IsNil(object)) {
        return true;
    }
    const auto found = Elements.find(IdOf(object, "UI.IsDestroyed"));
    return found == Elements.end() || !found->second;
}

void ScriptUI::State::Bind(Object& object, const ScriptValue& function) {
    const ScriptFunction bound = Import::Function(function);
    for (const auto& [id, element] : Elements) {
        if (element.Get() == &object) {
            Bound.insert_or_assign(id, bound);
        }
    }
}

void ScriptUI::State::Fire(const Object& object, const Guid& id, std::vector<ScriptValue> args) {
    const auto bound = Bound.find(id);
    if (bound == Bound.end() || !EventUtility::ShouldRespondToEvent(object)) {
        return;
    }
    // The callback may rebind or destroy this very object.
    const ScriptFunction function = bound->second;
    Call(function, args);
}

void ScriptUI::State::Call(const ScriptFunction& function, const std::vector<ScriptValue>& args) {
    if (const std::shared_ptr<IScriptHost> script = Script.lock()) {
        script->Call(function, args, OnError);
    }
}

namespace {

void AddGlobals(const TablePtr& table, StackRef stack, const std::shared_ptr<IScriptHost>& script,
                Object& genericContainer, const std::optional<ScriptUILiveGame>& liveOpt,
                const ScriptUI::ErrorHandler& onError);

}  // namespace

ScriptUI::ScriptUI(StackRef stack, std::shared_ptr<IScriptHost> script, Object& genericContainer,
                   ErrorHandler errorHandler, std::optional<ScriptUILiveGame> liveOpt)
    : _state(std::make_shared<State>()) {
    _state->Stack = stack;
    _state->Script = script;
    _state->GenericContainer = genericContainer;
    _state->OnError = errorHandler;
    _state->Live = liveOpt;

    auto table = std::make_shared<ScriptTable>();
    const std::shared_ptr<State>& state = _state;
    table->Add("Destroy", MakeNative<1>([state](const ScriptValue& object) { state->Destroy(object); }));
    table->Add("IsDestroyed", MakeNative<1>([state](const ScriptValue& object) { return state->IsDestroyed(object); }));
    for (const Kind& kind : State::Kinds()) {
        table->Add("Create" + kind.Name,
                   MakeNative<1>([state, &kind](const ScriptValue& parent) { return state->Create(kind, parent); }));
    }
    AddGlobals(table, stack, script, genericContainer, liveOpt, errorHandler);
    _uiTable = table;
    script->RegisterGlobalObject("UI", _uiTable);
}

ScriptUI::~ScriptUI() = default;

std::size_t ScriptUI::ElementCount() const {
    return _state->Elements.size();
}

void ScriptUI::RegisterGlobalUI(StackRef stack, const std::shared_ptr<IScriptHost>& script, Object& genericContainer,
                                std::optional<ScriptUILiveGame> liveOpt, ErrorHandler errorHandler) {
    const ScriptValue existing = script->GetGlobal("UI");
    auto table = std::make_shared<ScriptTable>();
    if (const auto* earlier = std::get_if<TablePtr>(&existing)) {
        *table = **earlier;
    }
    AddGlobals(table, stack, script, genericContainer, liveOpt, errorHandler);
    script->RegisterGlobalObject("UI", TablePtr(table));
}

void ScriptUI::Invoke(const CallStep& call, Object& rootParent, const std::vector<ScriptValue>& extraArgs) {
    rootParent.DestroyChildren();
    const Guid rootID = Guid::NewGuid();
    _state->Elements.insert_or_assign(rootID, rootParent);
    _state->Roots.insert(rootID);

    std::vector<ScriptValue> args{_state->TableOf(rootID, nullptr)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    call(args);

    for (Object* child : rootParent.Children()) {
        child->RectTransform().Stretch();
    }
}

namespace {

void Set(const TablePtr& table, std::string name, ScriptValue value) {
    auto& entries = std::const_pointer_cast<ScriptTable>(table)->Entries;
    std::erase_if(entries, [&](const auto& entry) {
        const auto* key = std::get_if<std::string>(&entry.first);
        return key && *key == name;
    });
    entries.emplace_back(std::move(name), std::move(value));
}

/// Calls a function of the script with the error handler of the interface that registered it. The script holds
/// these functions, and a prompt or a control may outlive it, so they hold it weakly.
std::function<ScriptValue(const ScriptFunction&, std::vector<ScriptValue>)> Caller(
    const std::shared_ptr<IScriptHost>& script, const ScriptUI::ErrorHandler& onError) {
    return [weak = std::weak_ptr(script), onError](const ScriptFunction& function,
                                                   std::vector<ScriptValue> args) -> ScriptValue {
        const std::shared_ptr<IScriptHost> alive = weak.lock();
        return alive ? alive->Call(function, args, onError) : ScriptValue();
    };
}

ScriptUILiveGame::Intercept Interception(
    std::function<ScriptValue(const ScriptFunction&, std::vector<ScriptValue>)> call, ScriptFunction callback) {
    return [call = std::move(call), callback = std::move(callback)](const ScriptValue& details) {
        const ScriptValue answer = call(callback, {details});
        const auto* number = std::get_if<double>(&answer);
        return !(number && *number == kCancelClickIntercept);
    };
}

void AddGlobals(const TablePtr& table, StackRef stack, const std::shared_ptr<IScriptHost>& script,
                Object& genericContainer, const std::optional<ScriptUILiveGame>& liveOpt,
                const ScriptUI::ErrorHandler& onError) {
    const auto call = Caller(script, onError);
    Set(table, "Alert", MakeNative<1>([stack](const ScriptValue& message) {
            AlertVM::DoPopup(stack, ScriptUI::ShownText(message, "An alert"), 20);
        }));
    const Handle<Object> container = genericContainer;
    Set(table, "PromptFromList",
        MakeNative<2>([stack, container, call](const ScriptValue& headerText, const ScriptValue& options) {
            const std::string header = ScriptUI::ShownText(headerText, "A prompt's header");
            const auto* list = std::get_if<TablePtr>(&options);
            if (!list) {
                throw ScriptRuntimeError(fmt::format("Found {}, expected a table of options", KindName(options)));
            }
            if ((*list)->Entries.size() > ScriptUI::MostListItems) {
                throw ScriptRuntimeError(fmt::format("A prompt of {} options is more than the {} that it may list",
                                                     (*list)->Entries.size(), ScriptUI::MostListItems));
            }
            std::vector<Node> buttons;
            for (const auto& [key, option] : (*list)->Entries) {
                const auto* fields = std::get_if<TablePtr>(&option);
                if (!fields) {
                    throw ScriptRuntimeError("Each option must be a table with text and selected");
                }
                const ScriptValue* text = (*fields)->Find("text");
                const ScriptValue* selected = (*fields)->Find("selected");
                const ScriptFunction chosen = Import::Function(selected ? *selected : ScriptValue());
                buttons.push_back(
                    PromptFromList::CreateButton(ScriptUI::ShownText(text ? *text : ScriptValue(), "An option"),
                                                 std::nullopt, [call, chosen] { call(chosen, {}); }));
            }
            if (Object* parent = container.Get()) {
                PromptFromList::Create(*parent, stack).Init(header, std::move(buttons));
            }
        }));
    if (!liveOpt) {
        return;
    }
    const ScriptUILiveGame live = *liveOpt;
    Set(table, "InterceptNextTerritoryClick", MakeNative<1>([live, call](const ScriptValue& callback) {
            live.InterceptNextTerritoryClick(Interception(call, Import::Function(callback)));
        }));
    Set(table, "InterceptNextBonusLinkClick", MakeNative<1>([live, call](const ScriptValue& callback) {
            live.InterceptNextBonusLinkClick(Interception(call, Import::Function(callback)));
        }));
}

}  // namespace

std::string ScriptUI::ShownText(const ScriptValue& value, std::string_view what) {
    std::string text = Import::String(value);
    if (const int length = Utf16Length(text); length > MostTextLength) {
        throw ScriptRuntimeError(fmt::format("{} of {} characters is longer than the {} that a mod may show in one",
                                             what, length, MostTextLength));
    }
    return text;
}

float ScriptUI::ShownSize(const ScriptValue& value, std::string_view what) {
    const float size = Import::Single(value);
    if (!std::isfinite(size) || std::abs(size) > MostSize) {
        throw ScriptRuntimeError(fmt::format("{} of {} is not a size from -{} to {}", what,
                                             ZkUtility::FormatFloat(size, 1), MostSize, MostSize));
    }
    return size;
}

std::string ScriptUI::ColorToString(const Color& color) {
    const auto channel = [](float value) {
        return static_cast<unsigned>(static_cast<long long>(std::trunc(value * 255.f)) & 0xff);
    };
    return fmt::format("#{:02X}{:02X}{:02X}", channel(color.R), channel(color.G), channel(color.B));
}

Color ScriptUI::ParseColor(std::string_view text) {
    const std::string digits = SharedUtility::RemoveFromStartOfString(Trim(text), "#");
    Assert::Fatal(digits.size() == 6, "Expected 6 characters in color string, only got {}", digits.size());
    const auto channel = [&](std::size_t at) {
        unsigned value = 0;
        const char* begin = digits.data() + at;
        const auto [end, error] = std::from_chars(begin, begin + 2, value, 16);
        if (error != std::errc() || end != begin + 2) {
            throw ScriptRuntimeError(fmt::format("Could not read the colour {}", digits));
        }
        return static_cast<float>(value) / 255.f;
    };
    return Color{channel(0), channel(2), channel(4), 1};
}

Color ScriptUI::SafeButtonColor(const Color& color) {
    static const HashSet<std::string> kAllowed = {
        "#0000FF", "#0021FF", "#00755E", "#008000", "#009B9D", "#00A0FF", "#00B5FF", "#00BFFF", "#00D4FF", "#00E9FF",
        "#00F4FF", "#00FF05", "#00FF21", "#00FF8C", "#00FFFF", "#100C08", "#1274A4", "#1274A5", "#23A0FF", "#359029",
        "#36454F", "#3B7A57", "#40826D", "#4169E1", "#43C631", "#43C731", "#43C732", "#4B5320", "#4EC4FF", "#4EFFFF",
        "#59009D", "#606060", "#615DDF", "#664C28", "#6C73D1", "#76FF7A", "#880085", "#893F45", "#8DB600", "#8EBE57",
        "#8F9779", "#943E3E", "#94652E", "#990024", "#AA3A3A", "#AC0059", "#AD7E7E", "#B03B3B", "#B03C3C", "#B0BF1A",
        "#B70AFF", "#BABABC", "#C04000", "#C09999", "#C19A6B", "#CD7F32", "#D2691E", "#DAA520", "#F3FFAE", "#FEFF9B",
        "#FF0000", "#FF00B1", "#FF00ED", "#FF00FF", "#FF43A4", "#FF4700", "#FF697A", "#FF7D00", "#FF87FF", "#FFAF56",
        "#FFC200", "#FFDDF4", "#FFE5B4", "#FFF700", "#FFFF00"};
    return kAllowed.contains(ColorToString(color)) ? color : kWhite;
}

}  // namespace quorvel
