// Upper case and the start of a text, byte by byte.
#include "console/text_ops.hpp"

namespace x7 {

std::string to_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string first_chars(std::string_view text, std::size_t n) {
    return std::string(text.substr(0, n));
}

}  // namespace x7
