#include "tests/support/viewmodels/fake_client.hpp"

#include <algorithm>

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::test {

FakeClient::FakeClient() {
    InstallFacades();
}

FakeClient::~FakeClient() {
    _timers.clear();
    EndRun();
}

void FakeClient::Advance(int milliseconds) {
    const TimeSpan until = Clock.Monotonic() + TimeSpan::FromMilliseconds(milliseconds);
    while (!_timers.empty() && _timers.begin()->first <= until) {
        const auto timer = _timers.extract(_timers.begin());
        Clock.Advance(std::max(TimeSpan(), timer.key() - Clock.Monotonic()));
        timer.mapped()();
    }
    Clock.Advance(std::max(TimeSpan(), until - Clock.Monotonic()));
}

void FakeClient::Choose(const std::string& button) {
    Assert::Fatal(!Prompts.empty(), "No prompt is open");
    const AlertVM::Prompt prompt = std::move(Prompts.front());
    Prompts.pop_front();
    const auto found = std::ranges::find(prompt.Buttons, button);
    Assert::Fatal(found != prompt.Buttons.end(), "No button \"{}\" on the prompt \"{}\"", button, prompt.Message);
    prompt.Chosen(static_cast<int>(found - prompt.Buttons.begin()));
}

void FakeClient::Restart() {
    _timers.clear();
    Prompts.clear();
    Waits.clear();
    Downloads.clear();
    EndRun();
    InstallFacades();
}

void FakeClient::InstallFacades() {
    TimerVM::Init([this](const std::string&, int milliseconds, Action action) {
        _timers.emplace(Clock.Monotonic() + TimeSpan::FromMilliseconds(milliseconds), std::move(action));
    });
    const auto later = [](Action action) { TimerVM::Delay("Thread", 0, std::move(action)); };
    ThreadingVM::Init(later, later);
    InstallDialogs();
    InstallDevice();
}

void FakeClient::InstallDialogs() {
    AlertVM::Init({
        .ShowPopup = [this](StackRef, const std::string& message, float) { Popups.push_back(message); },
        .ShowPrompt = [this](StackRef, AlertVM::Prompt prompt) { Prompts.push_back(std::move(prompt)); },
    });
    WaitDialogVM::Init({
        .Start = [this](SceneStackVM&, const std::string& message, const auto&) { Waits.push_back(message); },
        .Stop =
            [this](SceneStackVM&, const std::string& caller) {
                Assert::Fatal(!Waits.empty(), "{} stopped a wait that nobody started", caller);
                Waits.pop_back();
            },
        .IsActive = [this](SceneStackVM&) { return !Waits.empty(); },
    });
}

}  // namespace quorvel::test
