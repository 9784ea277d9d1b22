// The next free name for a local file that already exists: "a.exe" becomes
// "a(1).exe", "a(1).exe" becomes "a(2).exe", up to (99).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::engine {

constexpr std::size_t kLocalPathBuffer = 260;  // at most 259 bytes of path

// One step of the rule; nothing when the number would reach 100 or the path
// no longer fits the buffer.
std::optional<std::string> RenamedOnce(std::string_view path);

// Steps until exists() says no, at most 99 times; nothing when no free name.
std::optional<std::string> FreeName(std::string_view path,
                                    const std::function<bool(const std::string&)>& exists);

}  // namespace tavelo::engine
