/*
 * Swaps in an opener that records instead of launching, then checks which addresses get through to
 * it.
 */
#include "engine/services/browser.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

TEST(Browser, OpensOnlyWebAndMailAddresses) {
    std::vector<std::string> opened;
    Browser::SetOpener([&](const std::string& address) { opened.push_back(address); });
    for (const char* address : {"HTTPS://example.com/a?b", "file:///bin/sh", "/bin/sh", "javascript:x", "--help", "",
                                "http:///", "mailto:a@example.com"}) {
        Browser::Open(address);
    }
    // The scheme matches in any case and the address is passed on as written; an http address
    // without a host is dropped.
    EXPECT_THAT(opened, testing::ElementsAre("HTTPS://example.com/a?b", "mailto:a@example.com"));
    EndRun();
}

}  // namespace
}  // namespace quorvel::engine
