#include <iostream>

#include "shared/foundation/core/run_state.hpp"
#include "tools/sim/core/simulator.hpp"

int main(int argc, char** argv) {
    const int status = quorvel::sim::Run({argv + 1, argv + argc}, std::cout, std::cerr);
    quorvel::EndRun();
    return status;
}
