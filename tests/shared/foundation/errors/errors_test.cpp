/*
 * Checks the texts and bytes that errors turn into: the message made from an error type and
 * optional extra text, its binary body, and the report that FormatException makes of a chain of
 * exceptions. Messages and the chain report are compared in full, so a changed space or line break
 * fails here.
 */
#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using SharedUtility::FormatException;
using testing::EndsWith;
using testing::HasSubstr;

TEST(ServerException, NamesItsTypeOrGivesItsNumber) {
    EXPECT_STREQ(ServerException(ErrorTypes::ServerTimeout).what(), "Quorvel Server returned ServerTimeout nox");
    // A number without a named member is shown as the number itself. Extra text follows "x=", and
    // without any the message ends in "nox".
    EXPECT_STREQ(ServerException(ErrorTypes(34), "abc").what(), "Quorvel Server returned 34 x=abc");
    EXPECT_EQ(ToString(ErrorTypes(727)), "CannotIssueAttackTransferFromTerritoryYouDoNotControl");
}

TEST(ServerException, ErrorBody) {
    BinaryIO writer = BinaryIO::Writer();
    ServerException(ErrorTypes::ServerError).SerializeBinary(writer);
    // The error number takes four bytes, lowest first, and the zero byte after it stands for
    // absent extra text.
    EXPECT_EQ(writer.TakeBytes(), test::Hex("01000000 00"));

    const Bytes body = test::Hex("#206 01 'busy'");
    BinaryIO reader = BinaryIO::Reader(body);
    const auto error = ServerException::DeserializeBinary(reader);
    EXPECT_STREQ(error.what(), "Quorvel Server returned TransactionRetryTimeout x=busy");
    EXPECT_TRUE(error.IsResultOfHeavyServerLoad());
}

TEST(FormatException, ListsTheChainInnermostFirst) {
    std::exception_ptr chain;
    EXPECT_EQ(FormatException(chain), "null");
    try {
        throw ServerException(ErrorTypes::NotHost, "7");
    } catch (...) {
        try {
            // Must be thrown inside the catch block, because std::throw_with_nested links the
            // exception being handled at that moment.
            std::throw_with_nested(UserConsumeableException("No."));
        } catch (const std::exception& outer) {
            EXPECT_EQ(SharedUtility::ExceptionText(outer), "UserConsumeableException: No.");
            // Keeps the exception alive after both handlers have ended, so that it can be
            // formatted below.
            chain = std::current_exception();
        }
    }
    // The outermost message leads the report. The blocks then run from the innermost exception,
    // which has the highest number, to the outermost, number 1.
    EXPECT_EQ(FormatException(chain),
              "No.\n"
              "\nException 2:  quorvel::ServerException: Quorvel Server returned NotHost x=7 "
              "ServerException NotHost x=7\nQuorvel Server returned NotHost x=7\n\n\n\n"
              "\nException 1:  quorvel::UserConsumeableException: No.\n\n\n\n");
}

TEST(FormatException, AddsWhatScriptAndWebErrorsCarry) {
    struct Detailed : std::exception, ScriptErrorDetails, WebErrorDetails {
        std::string DecoratedMessage() const override { return "Hook.lua:3: boom"; }
        std::vector<std::string> CallStack() const override { return {"inner", "outer"}; }
        // Reading the response fails here as well; the report must take in that failure's text
        // rather than let it escape.
        std::string ReadResponseBody() const override { throw NetworkException("reset"); }
    };
    EXPECT_THAT(FormatException(Detailed()), testing::AllOf(HasSubstr("\nHook.lua:3: boom\n   inner\n   outer\n"),
                                                            EndsWith("Error getting WebException response: reset\n")));
}

}  // namespace
}  // namespace quorvel
