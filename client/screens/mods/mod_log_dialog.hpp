#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

template <class T>
class ConcurrentCircularBuffer;

/// Shows, as they come, the lines that mods print in the games on this device: the newest of them, as many as the
/// player asks for. Mods may print from any thread; the dialog is updated on the main thread, while it exists.
class ModLogDialog final : public Dialog {
public:
    static constexpr int kDefaultMaxLines = 1000;
    static constexpr int kMostLines = 1'000'000;

    explicit ModLogDialog(StackRef stack);
    ~ModLogDialog() override;

    engine::InputFieldRef MaxLinesBox, LogBox;
    engine::ButtonRef ClearBtn;

    /// Closes the one opened before, and opens a new one over every screen.
    static ModLogDialog& Open(StackRef stack);

    std::vector<std::string> Lines() const;
    /// What the print route does with a line, from whichever thread prints it.
    void LinePrinted(ModIDType modID, const std::string& line);

    /// The shared state of the print route: what it adds to and whether the box needs redrawing.
    struct Route;

private:
    void Build() override;
    void SetMaxLines(int lines);
    void ShowLines();

    std::shared_ptr<Route> _route;
};

}  // namespace quorvel
