#include <iostream>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/mods/context/mod_context.hpp"
#include "tools/sim/core/simulator.hpp"

int main(int argc, char** argv) {
    // Mods run in the Lua host, and what they print goes to standard error.
    quorvel::LocalHost& host = quorvel::LocalHost::Current();
    host.CreateModContext = quorvel::mods::CreateModContext;
    host.ModLogHandlerOpt = [](quorvel::ModIDType modID, const std::string& line) {
        std::cerr << "mod " << modID.GetValue() << ": " << line << '\n';
    };
    const int status = quorvel::sim::Run({argv + 1, argv + argc}, std::cout, std::cerr);
    quorvel::EndRun();
    return status;
}
