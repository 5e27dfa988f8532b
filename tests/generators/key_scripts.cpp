// Writes key scripts for the game in pipe mode, as a player might type them: commands and
// their answers, edited with the cursor keys, Backspace, Ins and Del now and then, line ends
// of every kind, stray bytes, and sometimes a Ctrl-C. The same seed writes the same scripts
// on every machine, so that a difference between two builds of the program is found again.
//   key_scripts DIRECTORY COUNT [SEED]
// writes DIRECTORY/NNN.keys and DIRECTORY/NNN.args (the options: --seed S) for NNN from 000.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "console/device.hpp"

namespace {

class Script {
public:
    explicit Script(std::uint32_t seed) : random_(seed) {}

    // 0 to n - 1: from the generator's own numbers, the same everywhere.
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

    template <std::size_t N>
    std::string pick(const std::string_view (&choices)[N]) {
        return std::string(choices[below(N)]);
    }

    std::string letters(unsigned count) {
        std::string text;
        for (unsigned i = 0; i < count; ++i) text += static_cast<char>('a' + below(26));
        return text;
    }

    std::string number(unsigned limit) {
        std::string text = std::to_string(below(limit));
        if (chance(20)) text += "." + std::to_string(below(10));
        if (chance(5)) text = "-" + text;
        return text;
    }

    // One answer typed, now and then edited on the way, then a line end.
    void line(std::string text) {
        if (chance(15) && !text.empty()) {
            // Typed with a slip that is taken back.
            const std::size_t at = below(static_cast<unsigned>(text.size()) + 1);
            text.insert(at, letters(1) + "\b");
        }
        if (chance(10)) text = letters(1 + below(6)) + "\x1b" + text;  // Esc erases the entry
        if (chance(8) && !text.empty()) {
            // The end of the answer typed first, then Home and the start.
            const std::size_t at = below(static_cast<unsigned>(text.size()));
            text = text.substr(at) + pick(homes) + text.substr(0, at);
        }
        if (chance(6)) text += pick(edits);
        if (chance(4)) text += std::string(1, static_cast<char>(128 + below(128)));
        if (chance(3)) text += std::string(1, static_cast<char>(1 + below(31)));
        keys_ += text;
        keys_ += pick(line_ends);
    }

    void command() {
        const unsigned which = below(100);
        if (which < 10) {
            line("co"), line(number(400));
        } else if (which < 18) {
            line("al"), line(number(26000));
        } else if (which < 28) {
            line(chance(50) ? "st" : "ST");
        } else if (which < 34) {
            line("ra");
        } else if (which < 40) {
            line("na"), line(pick(sites));
        } else if (which < 45) {
            line("se");
        } else if (which < 63) {
            line("au");
            const std::string form = pick(autopilot_forms);
            const unsigned amount = below(chance(70) ? 3 : 60);
            line(form + std::to_string(amount));
        } else if (which < 69) {
            line("ev");
        } else if (which < 74) {
            line("ec");
        } else if (which < 81) {
            line("ph"), line(chance(70) ? pick(targets) : pick(sites));
        } else if (which < 85) {
            line("ar"), line(letters(5));
        } else if (which < 89) {
            line("bo"), line(pick(sites));
        } else if (which < 92) {
            line("qu"), line(chance(40) ? "y" : "n");
        } else if (which < 97) {
            line(letters(below(4)));  // not a command: the list of commands
        } else if (which < 99) {
            line("y");  // an answer to GO AGAIN, or a command that is none
        } else {
            keys_ += chance(50) ? "\x03" : "co\x03";  // Ctrl-C ends the program
        }
    }

    std::string write() {
        keys_ += chance(50) ? "\n" : std::string(1, static_cast<char>('a' + below(26)));
        const unsigned commands = 3 + below(40);
        for (unsigned i = 0; i < commands; ++i) command();
        return keys_;
    }

private:
    static constexpr std::string_view line_ends[] = {"\n", "\n", "\n", "\r", "\r\n"};
    static constexpr std::string_view homes[] = {"\x1b[H", "\x1bOH", "\x1b[1~", "\x0b"};
    static constexpr std::string_view edits[] = {
        "\x1b[D\x1b[3~",      "\x1b[D\x1b[D9", "\x1b[2~\x1b[D7", "\x1b[C\x1b[C", "\x1b[F",
        "\x1b[1;5D\x1b[1;5C", "\x1b[A",        "\x1b[15~",       "\t",           "\x7f",
        "\x1b[1;5F",          "\x1bx",
    };
    static constexpr std::string_view sites[] = {"th", "mo", "le", "ki", "vy", "ar", "mu",
                                                 "od", "zz", "",   "m",  "sv", "no", "ta"};
    static constexpr std::string_view targets[] = {"m", "s", "M", "S"};
    static constexpr std::string_view autopilot_forms[] = {"", "", ",", ",,", "0,"};

    std::mt19937 random_;
    std::string keys_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: key_scripts DIRECTORY COUNT [SEED]\n", stderr);
        return 2;
    }
    const std::string directory = argv[1];
    const int count = std::atoi(argv[2]);
    const std::uint32_t seed = argc == 4 ? static_cast<std::uint32_t>(std::atol(argv[3])) : 1;
    for (int n = 0; n < count; ++n) {
        Script script(seed * 100003u + static_cast<std::uint32_t>(n));
        const unsigned hundredths = script.below(x7::hundredths_per_day);
        char name[16];
        std::snprintf(name, sizeof name, "%03d", n);
        std::ofstream args(directory + "/" + name + ".args", std::ios::binary);
        args << "--seed " << hundredths / 100 << '.' << hundredths / 10 % 10 << hundredths % 10
             << '\n';
        std::ofstream keys(directory + "/" + name + ".keys", std::ios::binary);
        keys << script.write();
        if (!args || !keys) {
            std::fprintf(stderr, "key_scripts: cannot write %s/%s\n", directory.c_str(), name);
            return 1;
        }
    }
    return 0;
}
