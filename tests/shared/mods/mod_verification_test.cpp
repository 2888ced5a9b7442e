#include "shared/mods/checks/mod_verification.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {
namespace {

using testing::HasSubstr;

TEST(ModVerification, LoadsEachHookFileAndReportsBrokenCode) {
    EXPECT_NO_THROW(VerifyHookFiles({})) << "a mod without hook files passes";
    EXPECT_NO_THROW(VerifyHookFiles({{"Client_PresentMenuUI.lua", {.Code = "function Client_PresentMenuUI() end"}}}));
    EXPECT_NO_THROW(VerifyHookFiles({{"Helpers.lua", {.Code = "function ("}}})) << "only hook files are loaded";
    EXPECT_THROW(VerifyHookFiles({{"Client_PresentMenuUI.lua", {.Code = "function ("}}}), LuaScriptError);
    try {
        VerifyHookFiles({{"Client_PresentMenuUI.lua", {.Code = "require('Missing')"}}});
        FAIL() << "a missing file is an error";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFailed);
        EXPECT_THAT(error.ExtraInfo.value_or(""), HasSubstr("does not exist"));
    } catch (const LuaScriptError& error) {
        EXPECT_THAT(error.what(), HasSubstr("does not exist"));
    }
}

}  // namespace
}  // namespace quorvel::mods
