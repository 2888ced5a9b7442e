#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/screen.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {

/// Works the client's tabs, screens and dialogs through the driver. `TestClient` and `TestApp` put a client beneath it.
class ClientDriver {
    std::unique_ptr<Driver> _owned;

public:
    explicit ClientDriver(const engine::ScreenInfo& screen) : _owned(std::make_unique<Driver>(screen)), Ui(*_owned) {}
    explicit ClientDriver(Driver& driver) : Ui(driver) {}

    Driver& Ui;

    /// The addresses that were opened outside the game.
    std::vector<std::string> OpenedUrls;

    /// Of the tab in front.
    SceneStack& Stack() const { return StackOf({}); }
    SceneController& Controller() const { return SceneControllers::Last(); }

    /// Pushes a screen and lets it slide in. The arguments go to its constructor, after the stack.
    template <class T, class... Args>
    T& Push(Args&&... args) {
        T* pushed = PushScreen<T>(Stack(), std::forward<Args>(args)...);
        if (!pushed) {
            throw std::logic_error("The tab in front is closing");
        }
        return Settled(*pushed);
    }

    /// Opens a dialog over the screen that is showing.
    template <class T, class... Args>
    T& Show(Args&&... args) {
        return Settled(ShowDialog<T>(GenericContainerOf(Stack()), Stack(), std::forward<Args>(args)...));
    }

    /// The newest screen, dialog or other component of that class that is showing, or null.
    template <class T>
    T* Showing() const {
        auto found = Controller().Owner().GetAllInChildren<T>();
        std::erase_if(found, [](const T* each) { return !each->Owner().IsActiveInHierarchy(); });
        return found.empty() ? nullptr : found.back();
    }
    /// The same, for one that must be showing: where there is none, the error names the class.
    template <class T>
    T& Shown() const {
        if (T* found = Showing<T>()) {
            return *found;
        }
        throw std::runtime_error("No " + engine::ShortTypeName(typeid(T)) + " is showing");
    }

    /// Runs frames until no screen is sliding or about to, and no dialog is opening or closing.
    void Settle();
    /// Lets time pass, a frame at a time.
    void Advance(int milliseconds);
    /// Lets a long time pass in one frame.
    void Skip(TimeSpan elapsed);

    // These settle before and after. `Ui.Click` and the like do not.
    void Click(const Target& target);
    void Fill(const Target& field, std::string_view text);
    void Press(engine::KeyCode key, engine::Modifiers held = {});

    /// The name of the scene that is showing.
    std::string SceneName() const;
    /// What the top scene's tab and page say to a player.
    std::string SceneTitle() const;
    /// The open alert's message, without its tags.
    std::optional<std::string> AlertText() const;
    /// The wait dialog's message, while it is up.
    std::optional<std::string> WaitText() const;

private:
    bool IsInMotion() const;

    template <class T>
    T& Settled(T& view) {
        const engine::Handle<T> handle = view;
        Settle();
        return *handle;
    }
};

}  // namespace quorvel::test
