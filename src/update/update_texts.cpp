#include "update/update_texts.h"

namespace tavelo {

namespace {

// Length of the character at pos: a byte of 0x80 or above starts a pair.
size_t CharacterLength(std::string_view text, size_t pos) {
    return (static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size()) ? 2 : 1;
}

bool IsBlank(std::string_view character) {
    return character == " " || character == "\xA1\xA1";
}

}  // namespace

Text TrimBlanks(std::string_view text) {
    // Walk forward even for the trailing end: scanning backwards could take the
    // trail byte of one character and the lead byte of the next for a blank.
    size_t first = text.size();
    size_t end = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = CharacterLength(text, pos);
        if (!IsBlank(text.substr(pos, length))) {
            if (first == text.size()) first = pos;
            end = pos + length;
        }
        pos += length;
    }
    if (first == text.size()) return Text();
    return Text(text.substr(first, end - first));
}

Text UpdateAddress(std::string_view host) {
    Text address = "http://";
    address.append(host).append("/Tavelo.exe");
    return TrimBlanks(address);
}

Text UpdateLocalPath(std::string_view programDirectory) {
    Text path(programDirectory);
    path.append("\\Tavelo1月22最新.exe");
    return path;
}

}  // namespace tavelo
