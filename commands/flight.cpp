#include "commands/flight.hpp"

#include "console/arith.hpp"
#include "console/autopilot_line.hpp"
#include "console/key.hpp"
#include "console/number_parse.hpp"
#include "console/text_ops.hpp"

namespace x7 {

Action change_altitude(Console& console, MissionState& s) {
    const std::optional<float> order = console.prompt_number("NEW ALTITUDE");
    if (!order) return Action::program_over;
    s.bomber.ordered_altitude = *order;
    // The ceiling is tested first, so the order always ends within [climb_rate, max].
    if (s.bomber.ordered_altitude > s.bomber.max_altitude)
        s.bomber.ordered_altitude = s.bomber.max_altitude;
    if (s.bomber.ordered_altitude < s.bomber.climb_rate)
        s.bomber.ordered_altitude = s.bomber.climb_rate;
    return Action::done;
}

Action change_course(Console& console, MissionState& s) {
    const std::optional<float> order = console.prompt_number("NEW COURSE");
    if (!order) return Action::program_over;
    s.bomber.ordered_course = *order;  // as typed: the flight turns toward any value
    return Action::done;
}

void drop_autopilot_field(std::string& line) {
    // The field is dropped up to its comma in one step, however long it is. A comma in the
    // first place goes alone; a later one must have something after it, else (as with no
    // comma at all) a single blank is left.
    const std::size_t comma = line.find(',');
    if (comma == 0) {
        line.erase(0, 1);
    } else if (comma == std::string::npos || comma + 1 == line.size()) {
        line.assign(1, ' ');
    } else {
        line.erase(0, comma + 1);
    }
}

std::array<float, 3> read_autopilot_fields(std::string& line) {
    std::array<float, 3> fields{};
    for (std::size_t i = 0; i < fields.size() && line != " "; ++i) {
        fields[i] = parse_number(line);
        if (i + 1 < fields.size()) drop_autopilot_field(line);  // a fourth field is ignored
    }
    return fields;
}

Action engage_autopilot(Console& console, MissionState& s) {
    console.print_text("TIME FOR  AUTO PILOT (S,M,H)? ");
    AutopilotLine line;  // one blank to start with, which is never removed
    for (;;) {
        const std::optional<std::string> key = console.wait_key();
        if (!key) return Action::program_over;
        console.print_text(*key);  // every key is echoed, Enter and the delete key too
        // Raw keys: Enter ends the entry, Ctrl-T is its delete key.
        const int key_code = char_code(*key);
        if (key_code == code::enter) break;
        if (key_code == code::ctrl_t) {
            line.delete_last();
            continue;
        }
        line.append(*key);
    }
    line.append(" ");
    std::string text = line.text();  // however long the line, what it reads as
    auto [seconds, minutes, hours] = read_autopilot_fields(text);
    if (!(seconds > 0)) seconds = 0;
    if (!(minutes > 0)) minutes = 0;
    if (!(hours > 0)) hours = 0;
    s.mission.autopilot_end_time =
        to_single(Ext(s.mission.time) + seconds + Ext(minutes) * 60 + Ext(hours) * 3600);
    // No time cost: command_end_time lies behind the mission time, so the advance is free.
    return Action::done;
}

}  // namespace x7
