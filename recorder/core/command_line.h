#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelo::recorder {

template <class String>
struct CommandLine {
    String outputPath;
    bool microphone = false;
    bool selfTest = false;
};

namespace detail {
template <class String>
bool isOption(const String& argument, std::string_view option) {
    if (argument.size() != option.size()) return false;
    for (std::size_t i = 0; i < option.size(); ++i) {
        if (argument[i] != static_cast<typename String::value_type>(option[i])) return false;
    }
    return true;
}
}  // namespace detail

// Reads the arguments after the program name: "--output" PATH (a later one replaces an
// earlier one), "--microphone" and "--self-test", exact and in any order. Returns nothing
// for a usage error: an unknown argument, "--output" without a value, or no output path.
template <class String>
std::optional<CommandLine<String>> parseCommandLine(std::span<const String> arguments) {
    CommandLine<String> result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const String& argument = arguments[i];
        if (detail::isOption(argument, "--output")) {
            if (i + 1 == arguments.size()) return std::nullopt;
            result.outputPath = arguments[++i];
        } else if (detail::isOption(argument, "--microphone")) {
            result.microphone = true;
        } else if (detail::isOption(argument, "--self-test")) {
            result.selfTest = true;
        } else {
            return std::nullopt;
        }
    }
    if (result.outputPath.empty()) return std::nullopt;
    return result;
}

}  // namespace kelo::recorder
