// Failure kinds of the engine. Each carries one sentence that a front end can
// show as it is.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvora {

// A message made safe for a terminal or a dialog: control characters other
// than line feed and tab (a NUL that would cut the sentence, a CR that would
// overwrite it, an escape sequence) are written visibly as \0, \r or \xHH.
inline std::string VisibleText(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\0') {
            out += "\\0";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// Bad input: a malformed sequence, file or value given by the user.
// Messages are kept visible (see VisibleText): they often quote the input.
class InputError : public std::runtime_error {
  public:
    explicit InputError(std::string_view message) : std::runtime_error(VisibleText(message)) {}
};

// A file that cannot be read or written.
class FileError : public std::runtime_error {
  public:
    explicit FileError(std::string_view message) : std::runtime_error(VisibleText(message)) {}
};

} // namespace kelvora
