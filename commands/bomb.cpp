#include "commands/bomb.hpp"

#include "commands/time_cost.hpp"
#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/geometry.hpp"

namespace x7 {

namespace {
constexpr float release_range = 250;
}  // namespace

Outcome arm_bomb(Console& console, MissionState& s) {
    if (s.bomb_state == BombState::released) {
        console.print_line("BOMB ALREADY DROPPED.");
        return charge_time(console, s, 13, 15);
    }
    const std::optional<std::string> entry = console.prompt_line("FAIL SAFE CODE");
    if (!entry) return Outcome::program_over;
    s.input_line = to_upper(*entry);
    if (s.input_line == s.fail_safe_code) s.bomb_state = BombState::armed;
    // The state decides, not the code: an armed bomb answers every entry with "armed".
    if (s.bomb_state == BombState::not_armed) {
        console.print_line("WRONG CODE.");
    } else {
        console.print_line("BOMB ARMED.");
        s.detection_factor = to_single(Ext(s.detection_factor) * 10);
    }
    return charge_time(console, s, 13, 15);
}

Outcome drop_bomb(Console& console, MissionState& s) {
    if (s.bomb_state != BombState::armed) {
        console.print_line(s.bomb_state == BombState::released ? "BOMB ALREADY DROPPED."
                                                               : "BOMB NOT ARMED.");
        return charge_time(console, s, 13, 15);
    }
    const std::optional<std::string> entry = console.prompt_line("TARGET");
    if (!entry) return Outcome::program_over;
    s.input_line = to_upper(*entry);
    if (text_length(s.input_line) < 2) {
        console.print_line("IMPROPER TARGET.");
        return charge_time(console, s, 13, 15);
    }
    s.input_line = first_chars(s.input_line, 2);
    const int city = find_site_by_prefix(s, s.input_line);
    if (city < 1 || city > TARGET_COUNT) {  // no site, the home base or a complex
        console.print_line("IMPROPER TARGET.");
        return charge_time(console, s, 13, 15);
    }
    const std::string& name = s.sites[city].site_name;
    if (compute_site_range(s, city) > release_range) {
        console.print_text(name);
        console.print_line(" NOT IN RANGE.");
        return charge_time(console, s, 13, 15);
    }
    const std::optional<std::string> confirmation = console.prompt_line("CONFIRM DROP (Y/N)");
    if (!confirmation) return Outcome::program_over;
    s.input_line = to_upper(*confirmation);
    if (s.input_line != "Y") return charge_time(console, s, 13, 15);  // still armed, silently

    console.pause_briefly();
    console.print_text(name);
    console.print_line(" DESTROYED.");
    s.detection_factor = to_single(Ext(s.detection_factor) / 15);
    s.destroyed_target = city;
    s.speed = to_single(Ext(s.speed) + 250);
    s.climb_rate = to_single(Ext(s.climb_rate) + 50);
    s.bomb_state = BombState::released;
    return charge_time(console, s, 3, 5);
}

}  // namespace x7
