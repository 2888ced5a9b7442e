#include "app/wiring/wiring.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"

namespace quorvel::Wiring {
namespace {

class TitleScene final : public Screen {
public:
    explicit TitleScene(StackRef stack) : Screen(stack, "Quorvel") {}

private:
    void Build() override { Page("Quorvel", {}); }
};

}  // namespace

void WireMenu() {
    Shell().MakeMainMenu = [](StackRef stack) { return std::make_shared<SceneInfoFor<TitleScene>>(stack); };
}

}  // namespace quorvel::Wiring
