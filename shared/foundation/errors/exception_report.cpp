#include "shared/foundation/errors/exception_report.hpp"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>
#include <fmt/format.h>

#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::SharedUtility {
namespace {

constexpr const char* kForeignError = "An error that is no standard exception";

std::string FullTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                                std::free);
    std::string name = demangled ? demangled.get() : mangled;

    // `throw_with_nested` wraps the class that was thrown in a template of the library's own.
    if (dynamic_cast<const std::nested_exception*>(&error) && name.starts_with("std::") && name.ends_with('>')) {
        name.pop_back();
        name.erase(0, name.find('<') + 1);
    }
    return name;
}

std::string DescribeScriptError(const ScriptErrorDetails& error) {
    std::string text = "\n" + error.DecoratedMessage() + "\n";
    for (const std::string& entry : error.CallStack()) {
        text += "   " + entry + "\n";
    }
    return text;
}

std::string DescribeResponse(const WebErrorDetails& error) {
    try {
        return fmt::format("WebException response: {}\n", error.ReadResponseBody());
    } catch (const std::exception& failure) {
        return fmt::format("Error getting WebException response: {}\n", failure.what());
    }
}

std::string DescribeOne(const std::exception& error, int number) {
    std::string text = fmt::format("\nException {}:  {}: ", number, FullTypeName(error));
    if (const auto* script = dynamic_cast<const ScriptErrorDetails*>(&error)) {
        text += DescribeScriptError(*script);
    }
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) {
        text += fmt::format("{} ServerException {} x={}\n", server->what(), ToString(server->ErrorType),
                            server->ExtraInfo.value_or(""));
    }
    text += fmt::format("{}\n\n\n\n", error.what());
    if (const auto* web = dynamic_cast<const WebErrorDetails*>(&error)) {
        text += DescribeResponse(*web);
    }
    return text;
}

std::string DescribeChain(const std::exception& error, int number) {
    std::string inner;
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&error); nested && nested->nested_ptr()) {
        try {
            nested->rethrow_nested();
        } catch (const std::exception& cause) {
            inner = DescribeChain(cause, number + 1);
        } catch (...) {
            inner = DescribeOne(std::runtime_error(kForeignError), number + 1);
        }
    }
    return inner + DescribeOne(error, number);
}

}  // namespace

ExceptionReport ReportException(const std::exception& outer) {
    return {outer.what(), DescribeChain(outer, 1)};
}

std::string FormatException(const std::exception& error) {
    try {
        const ExceptionReport report = ReportException(error);
        return report.Message + "\n" + report.StackTrace;
    } catch (const std::exception& failure) {
        return "FormatException error: " + ExceptionText(failure);
    }
}

std::string FormatException(std::exception_ptr error) {
    if (!error) {
        return "null";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return FormatException(thrown);
    } catch (...) {
        return kForeignError;
    }
}

std::string ExceptionText(const std::exception& error) {
    std::string name = FullTypeName(error);
    if (const std::size_t scope = name.rfind("::"); scope != std::string::npos) {
        name.erase(0, scope + 2);
    }
    return name + ": " + error.what();
}

}  // namespace quorvel::SharedUtility
