#include "recordings/cast_writer.hpp"

#include "devices/posix_io.hpp"

namespace x7 {

CastScreen::CastScreen(int fd)
    : AnsiScreen([this](std::string_view bytes) { return write_event(bytes); }), fd_(fd) {
    error_ = posix_io::write_all(fd_, "{\"version\": 2, \"width\": 80, \"height\": 25}\n");
}

int CastScreen::write_event(std::string_view bytes) {
    if (error_ != 0) return error_;
    const long long ms = replay_ ? replay_->recorded_now() : 0;
    std::string thousandths = std::to_string(ms % 1000);
    thousandths.insert(0, 3 - thousandths.size(), '0');
    error_ = posix_io::write_all(fd_, "[" + std::to_string(ms / 1000) + "." + thousandths +
                                          ", \"o\", " + json_string(bytes) + "]\n");
    return error_;
}

int CastScreen::finish_cast() {
    finish_output();
    return error_;
}

std::string json_string(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n' || c == '\t' || c == '\b') {
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\b";
        } else if (u < 0x20 || u == 0x7f) {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace x7
