#include "engine/controls/tab_strip.hpp"

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

void TabStrip::Add(Button& tab, Object* content) {
    tab.Clicked.Add(*this, [this, index = Count()] { SetValue(index); });
    _tabs.push_back({tab, content});
    SetValueSilently(_value);
}

void TabStrip::SetValue(int index) {
    if (index != _value) {
        SetValueSilently(index);
        ValueChanged.Raise(index);
    }
}

void TabStrip::SetValueSilently(int index) {
    Assert::Fatal(index >= 0 && index < Count(), "There is no tab {}", index);
    _value = index;
    for (int i = 0; i < Count(); ++i) {
        const Entry tab = _tabs[static_cast<std::size_t>(i)];
        if (tab.Header) {
            tab.Header->SetSelected(i == index);
        }
        if (tab.Content) {
            tab.Content->SetActive(i == index);
        }
    }
}

}  // namespace quorvel::engine
