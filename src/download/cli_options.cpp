/*
 * Reads the command line by one option table and writes the usage text from the same table, so a
 * row added there is parsed, range-checked and documented together. ParseCommandLine looks an
 * option up with Find and stores its value through the row's pointer to a CliOptions member; the
 * other arguments are collected and taken as URL and FILE after the loop. The first error returns
 * a fresh CliParse from Wrong, so no half-read options reach the caller.
 */
#include "download/cli_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tavelo {

namespace {

// A row sets either number or flag and leaves the other null. The parser takes a row without flag
// for a numeric one and then uses both number and value unchecked, so neither may be null there.
// low and high are themselves allowed.
struct Option {
    const char* name;   // with its dashes
    const char* value;  // the value's name; null for a switch
    int64_t low = 0;
    int64_t high = 0;
    int64_t CliOptions::*number = nullptr;
    bool CliOptions::*flag = nullptr;
    const char* meaning;
};

// 2 to the power of 40, 1099511627776. INT64_C keeps the shift in 64 bits; a 32-bit 1 could not be
// shifted that far.
constexpr int64_t kLargestLimit = INT64_C(1) << 40;

const Option kOptions[] = {
    {"--connections", "N", 1, 64, &CliOptions::connections, nullptr,
     "HTTP connections at once, 1 to 64"},
    {"--limit", "BYTES", 0, kLargestLimit, &CliOptions::limit, nullptr,
     "bytes per second for the whole download, shared by the connections; 0: no limit"},
    {"--tries", "N", 1, 999, &CliOptions::tries, nullptr,
     "attempts in a row that bring no byte before a connection gives up, 1 to 999"},
    {"--retry-wait", "S", 0, 3600, &CliOptions::retryWaitS, nullptr,
     "seconds between such attempts where the server names no Retry-After, 0 to 3600"},
    {"--quiet", nullptr, 0, 0, nullptr, &CliOptions::quiet,
     "no progress line (it is shown only when standard error is a terminal)"},
    {"--verbose", nullptr, 0, 0, nullptr, &CliOptions::verbose,
     "the engine's log on standard error: requests, replies, retries, the failure's reason "
     "(in place of the progress line)"},
    {"--help", nullptr, 0, 0, nullptr, &CliOptions::help, "this text"},
};

// Names must match whole, so "--conn" is unknown; "-h" is the one short form.
const Option* Find(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

bool ReadNumber(const std::string& text, int64_t& value) {
    // strtoll would skip leading blanks and accept a sign, so the first character has to be a
    // digit: " 5", "+5" and "-5" are refused.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    // errno shows a number too large for long long; a rest after the digits, as in "5k", leaves
    // end short of the terminator.
    if (errno != 0 || *end != '\0') return false;
    value = read;
    return true;
}

std::string Default(const Option& option) {
    const CliOptions defaults;
    if (option.number != nullptr) return std::to_string(defaults.*option.number);
    return "off";
}

// The meaning after the option's name, wrapped at the screen's width.
std::string Wrapped(const std::string& head, const std::string& meaning) {
    constexpr std::size_t kIndent = 22;
    constexpr std::size_t kWidth = 79;
    std::string text = head;
    // At least two blanks follow the head: "  --quiet" with its 9 characters is filled up to 22, a
    // head of 21 grows to 23.
    text.resize(std::max(text.size() + 2, kIndent), ' ');
    std::size_t column = text.size();
    std::size_t at = 0;
    while (at < meaning.size()) {
        std::size_t wordEnd = meaning.find(' ', at);
        if (wordEnd == std::string::npos) wordEnd = meaning.size();
        const std::string word = meaning.substr(at, wordEnd - at);
        // The 1 is the blank before the word: at column 70 a word of 8 still fits and one of 9
        // wraps. A word at the indent is placed whatever its length, so an overlong one runs past
        // the width.
        if (column > kIndent && column + 1 + word.size() > kWidth) {
            text += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else if (column > kIndent) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        at = wordEnd + 1;
    }
    return text + "\n";
}

CliParse Wrong(std::string error) {
    CliParse parse;
    parse.error = std::move(error);
    return parse;
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& args) {
    CliParse parse;
    CliOptions& options = parse.options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as positional. "-5" does not and ends as an
        // unknown option unless "--" came before it.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Option* option = Find(name);
        if (option == nullptr) return Wrong(name + ": unknown option (see --help)");
        if (option->flag != nullptr) {
            if (equals != std::string::npos) return Wrong(name + ": takes no value");
            options.*option->flag = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Taken even when it begins with a dash, so "--tries --quiet" is reported as a bad
            // value for --tries, not as a missing one.
            value = args[++i];
        } else {
            return Wrong(name + ": needs a value (" + option->value + ")");
        }
        int64_t number = 0;
        const std::string range =
            std::to_string(option->low) + " to " + std::to_string(option->high);
        if (!ReadNumber(value, number) || number < option->low || number > option->high)
            return Wrong(
                std::string(name).append(" ").append(value).append(": must be ").append(range));
        // A repeated option overwrites the earlier value, so the last one counts.
        options.*option->number = number;
    }
    // Help needs no URL or FILE, so it is answered before they are counted. A bad option anywhere
    // on the line has returned its error by then, even after --help.
    if (options.help) {
        parse.ok = true;
        return parse;
    }
    if (positional.size() < 2)
        return Wrong(positional.empty() ? "missing URL and FILE (see --help)"
                                        : "missing FILE (see --help)");
    if (positional.size() > 2) return Wrong(positional[2] + ": one URL and one FILE only");
    options.address = positional[0];
    options.localPath = positional[1];
    parse.ok = true;
    return parse;
}

std::string UsageText() {
    std::string text =
        "usage: tavelo-download [OPTION]... URL FILE\n"
        "Fetches URL (http://host[:port]/path) into FILE over one or more HTTP\n"
        "connections with byte ranges. An existing FILE is kept: the download takes\n"
        "the next free name, with (1), (2), ... before the extension.\n\n"
        "options (default in brackets):\n";
    for (const Option& option : kOptions) {
        std::string head = std::string("  ") + option.name;
        if (option.value != nullptr) head += std::string(" ") + option.value;
        if (std::string_view(option.name) == "--help") head = "  -h, --help";
        std::string meaning = option.meaning;
        if (option.flag != &CliOptions::help) meaning += " [" + Default(option) + "]";
        text += Wrapped(head, meaning);
    }
    text +=
        "\nExit codes: 0 the whole file is there; 1 the download failed (one line says\n"
        "why, no file is left); 2 a bad argument; 130 or 143 stopped by SIGINT or\n"
        "SIGTERM (the file is deleted).\n";
    return text;
}

}  // namespace tavelo
