/*
 * Finds a free file name by counting up a number in brackets before the extension. FreeName feeds
 * the name RenamedOnce makes back into it until exists() says no; RenamedOnce splits the path and
 * lets TrailingNumber tell whether the base carries a number already. An empty result means there
 * is no further name and is passed on to the caller.
 */
#include "download/auto_rename.h"

namespace tavelo::engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of a trailing "(d)" or "(dd)", with the length of that suffix.
std::optional<std::pair<int, std::size_t>> TrailingNumber(std::string_view base) {
    if (base.size() < 3 || base.back() != ')') return std::nullopt;
    // For "a(12)" the first pass meets '1' where the bracket should be and the second finds it.
    // Three digits are no number here: "a(100)" becomes "a(100)(1)".
    for (std::size_t digits = 1; digits <= 2; ++digits) {
        if (base.size() < digits + 2) break;
        const std::size_t open = base.size() - digits - 2;
        if (base[open] != '(') continue;
        int number = 0;
        bool allDigits = true;
        for (std::size_t i = open + 1; i < base.size() - 1; ++i) {
            allDigits = allDigits && IsDigit(base[i]);
            number = number * 10 + (base[i] - '0');
        }
        if (allDigits) return std::pair{number, digits + 2};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RenamedOnce(std::string_view path) {
    // Both separators count, so the rule also works on a Unix path.
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view directory = path.substr(0, nameStart);
    const std::string_view name = path.substr(nameStart);
    // The first dot splits, so "a.tar.gz" becomes "a(1).tar.gz".
    const std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot);

    std::string newBase;
    if (const auto numbered = TrailingNumber(base)) {
        const int next = numbered->first + 1;
        if (next >= 100) return std::nullopt;
        newBase = std::string(base.substr(0, base.size() - numbered->second)) + "(" +
                  std::to_string(next) + ")";
    } else {
        newBase = std::string(base) + "(1)";
    }
    std::string renamed = std::string(directory) + newBase + std::string(extension);
    if (renamed.size() >= kLocalPathBuffer) return std::nullopt;
    return renamed;
}

std::optional<std::string> FreeName(std::string_view path,
                                    const std::function<bool(const std::string&)>& exists) {
    std::string candidate(path);
    // The given path itself is not tested, so even a free one comes back renamed. Starting from
    // "a(98)" only (99) is left to try.
    for (int step = 0; step < 99; ++step) {
        auto next = RenamedOnce(candidate);
        if (!next) return std::nullopt;
        candidate = std::move(*next);
        if (!exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tavelo::engine
