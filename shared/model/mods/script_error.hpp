#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

/// A mod did something it may not. Unlike other errors it is raised inside the script and reported as the mod's fault.
/// A zero byte of the mod's text in the message is written out as `\x00`, so that the message is read whole.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(std::string_view message) : std::runtime_error(WithoutZeroBytes(message)) {}
    explicit ScriptError(const std::string& message) : ScriptError(std::string_view(message)) {}
    explicit ScriptError(const char* message) : ScriptError(std::string_view(message)) {}

private:
    static std::string WithoutZeroBytes(std::string_view message) {
        std::string kept;
        kept.reserve(message.size());
        for (const char byte : message) {
            if (byte == '\0') {
                kept += "\\x00";
            } else {
                kept += byte;
            }
        }
        return kept;
    }
};

}  // namespace quorvel
