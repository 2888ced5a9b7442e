#pragma once

#include <exception>
#include <string>
#include <vector>

namespace quorvel {

/// An error raised inside a mod's script also derives from this, so that reports can say where.
class ScriptErrorDetails {
public:
    virtual ~ScriptErrorDetails() = default;
    /// The message with the script's name and line.
    virtual std::string DecoratedMessage() const = 0;
    virtual std::vector<std::string> CallStack() const = 0;
};

/// A failed web request that got a response also derives from this, so that reports can quote it.
class WebErrorDetails {
public:
    virtual ~WebErrorDetails() = default;
    virtual std::string ReadResponseBody() const = 0;
};

namespace SharedUtility {

struct ExceptionReport {
    std::string Message;     ///< Of the outermost exception.
    std::string StackTrace;  ///< A block for each exception of the chain, the innermost first.
};

/// Follows the chain that `std::throw_with_nested` builds.
ExceptionReport ReportException(const std::exception& outer);

/// The message and the chain as one text for logs and error reports. It never throws.
std::string FormatException(const std::exception& error);
std::string FormatException(std::exception_ptr error);

/// The class's own name and the message: "UserConsumeableException: You cannot afford that".
std::string ExceptionText(const std::exception& error);

}  // namespace SharedUtility
}  // namespace quorvel
