#pragma once

#include <vector>

#include "engine/controls/button.hpp"

namespace quorvel::engine {

/// Keeps one of several buttons selected, and shows only that one's content.
class TabStrip final : public Component {
public:
    /// The index selected. Raised by a change from code too.
    Event<int> ValueChanged;

    /// The first tab added is selected.
    void Add(Button& tab, Object* content = nullptr);
    int Count() const { return static_cast<int>(_tabs.size()); }
    Button& Tab(int index) const { return *_tabs.at(static_cast<std::size_t>(index)).Header; }

    int Value() const { return _value; }
    /// Throws for an index out of range.
    void SetValue(int index);
    void SetValueSilently(int index);

private:
    struct Entry {
        Handle<Button> Header;
        Handle<Object> Content;
    };

    std::vector<Entry> _tabs;
    int _value = 0;
};

}  // namespace quorvel::engine
