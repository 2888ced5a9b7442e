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

// Each file's top level within its own budget, all of them together more than a turn's hooks may take.
TEST(ModVerification, BoundsTheTopLevelsOfAllTheFilesTogether) {
    ModCodeFiles code;
    for (const char* file :
         {"Client_PresentConfigureUI.lua", "Client_PresentSettingsUI.lua", "Client_PresentMenuUI.lua",
          "Client_GameRefresh.lua", "Server_Created.lua", "Server_StartGame.lua"}) {
        code[file] = {.Code = "for i = 1, 95e6 do end"};
    }
    try {
        VerifyHookFiles(code);
        FAIL() << "the files ran uncounted together";
    } catch (const LuaScriptError& error) {
        EXPECT_THAT(error.what(), HasSubstr("it may use in the check of its upload"));
    }
}

TEST(ModVerification, RefusesCodeThatTakesTooLongToCompileOrToRun) {
    // A long chain of `and` takes the compiler a time that grows with the square of its length: this one, of a
    // megabyte, would compile for most of a minute.
    std::string chain = "local a = true\nlocal x = a";
    while (chain.size() < (std::size_t{1} << 20)) {
        chain += " and a";
    }
    for (const std::string& code : {chain, std::string("while true do end")}) {
        try {
            VerifyHookFiles({{"Server_Created.lua", {.Code = code}}});
            FAIL() << code.substr(0, 40);
        } catch (const LuaScriptError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Server_Created.lua:"));
            EXPECT_THAT(error.what(), HasSubstr("Script timed out after"));
        }
    }
}

}  // namespace
}  // namespace quorvel::mods
