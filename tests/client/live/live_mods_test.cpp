#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

struct Scripts final : ClientModScripts {
    std::vector<std::pair<std::string, ModHook>>* Ran;
    explicit Scripts(std::vector<std::pair<std::string, ModHook>>& ran) : Ran(&ran) {}
    void RunHook(const Mod& mod, ModHook hook, engine::Object*) override { Ran->emplace_back(mod.Name, hook); }
};

struct LiveMods : testing::Test, test::TestApp {
    std::vector<std::pair<std::string, ModHook>> Ran;

    LiveMods() {
        InstalledClientModScripts() = [this](LiveVM&) { return std::make_unique<Scripts>(Ran); };
    }
    ~LiveMods() override { InstalledClientModScripts() = {}; }

    Live& Open() {
        SPEManager::StartLevel(Stack(), BuiltInTemplate::First);
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        Settle();
        return *Showing<Live>();
    }

    static Mod WithFiles(std::string name, std::vector<std::string> files) {
        Mod mod;
        mod.ID = ModIDType(static_cast<int>(name.size()));
        mod.Name = std::move(name);
        ModCodeFiles code;
        for (std::string& file : files) {
            code.emplace(std::move(file), std::string());
        }
        mod.SetCodeFiles(std::move(code));
        return mod;
    }
};

TEST_F(LiveMods, AGameWithoutModsRunsNoScript) {
    Live& live = Open();
    live.FireModRefreshEvent();
    EXPECT_TRUE(Ran.empty());
    EXPECT_EQ(live.ModScripts(), nullptr);
}

TEST_F(LiveMods, OnlyModsWithTheHookRefreshAndAWaitPostponesOnce) {
    Live& live = Open();
    const Mod refreshing = WithFiles("Refreshing", {"Client_GameRefresh.lua"});
    const Mod quiet = WithFiles("Quiet!", {"Server_TurnAdvance_End.lua"});
    live.VM()->Links.Mods.emplace(refreshing.ID, refreshing);
    live.VM()->Links.Mods.emplace(quiet.ID, quiet);

    live.FireModRefreshEvent();
    EXPECT_THAT(Ran, testing::ElementsAre(testing::Pair("Refreshing", ModHook::Client_GameRefresh)));

    WaitDialogVM::Start(Stack(), "Busy", {.MessageForLog = "test"});
    live.FireModRefreshEvent();
    live.FireModRefreshEvent();
    EXPECT_EQ(Ran.size(), 1u);
    WaitDialogVM::Stop(Stack(), "test");
    Advance(2000);
    EXPECT_EQ(Ran.size(), 2u);
}

}  // namespace
}  // namespace quorvel
