#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/mods/script_host.hpp"
#include "engine/math/color.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// What a live game offers the interface of its mods: the next click on a territory or a bonus link goes to the
/// callback, with its details as the script sees them, or with nil when a newer request replaces it. The callback
/// answers whether it used the click up.
struct ScriptUILiveGame {
    using Intercept = std::function<bool(const scriptui::ScriptValue& detailsOrNil)>;

    std::function<void(Intercept)> InterceptNextTerritoryClick;
    std::function<void(Intercept)> InterceptNextBonusLinkClick;
};

/// The interface that one mod's script builds in one place: the objects it made, and the global `UI` through which it
/// makes them. The controls it makes stay usable for as long as they exist, whatever becomes of this.
class ScriptUI {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;
    using CallStep = std::function<void(const std::vector<scriptui::ScriptValue>& args)>;

    /// Publishes `UI` in the script, in place of any earlier one.
    ScriptUI(StackRef stack, std::shared_ptr<scriptui::IScriptHost> script, engine::Object& genericContainer,
             ErrorHandler errorHandler, std::optional<ScriptUILiveGame> liveOpt);
    ~ScriptUI();
    ScriptUI(const ScriptUI&) = delete;
    ScriptUI& operator=(const ScriptUI&) = delete;

    /// Adds the functions that need no objects to the script's `UI`, or to a new one, for a hook without a root.
    static void RegisterGlobalUI(StackRef stack, const std::shared_ptr<scriptui::IScriptHost>& script,
                                 engine::Object& genericContainer, std::optional<ScriptUILiveGame> liveOpt,
                                 ErrorHandler errorHandler);

    /// Empties the root, runs the step with the root's table and the extra arguments, and stretches over the root
    /// whatever the script put straight in it.
    void Invoke(const CallStep& call, engine::Object& rootParent,
                const std::vector<scriptui::ScriptValue>& extraArgs = {});

    /// How many objects and roots it has handed out, destroyed ones included.
    std::size_t ElementCount() const;

    /// "#RRGGBB", without the alpha.
    /// What a mod hands the screen, bounded where it is handed over, so that laying it out takes a moment: a text
    /// of at most `MostTextLength` characters, a size within plus or minus `MostSize`, a list of at most
    /// `MostListItems` and a window of at most `MostObjects`. Past a bound the mod's call fails with what it passed.
    static constexpr int MostTextLength = 5000;
    static constexpr float MostSize = 10000;
    static constexpr std::size_t MostListItems = 1000;
    static constexpr std::size_t MostObjects = 2000;
    static std::string ShownText(const scriptui::ScriptValue& value, std::string_view what);
    static float ShownSize(const scriptui::ScriptValue& value, std::string_view what);

    static std::string ColorToString(const engine::Color& color);
    static engine::Color ParseColor(std::string_view text);
    /// Mods may give buttons only the players' colours; anything else turns white.
    static engine::Color SafeButtonColor(const engine::Color& color);

    struct State;

private:
    std::shared_ptr<State> _state;
    scriptui::TablePtr _uiTable;
};

}  // namespace quorvel
