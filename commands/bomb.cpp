/*
 * Moves the bomb from not armed to armed to released, with no step back. Arming takes the
 * mission's fail-safe code; the drop takes an armed bomb, a city in range and a confirmation. Both
 * handlers ask and check first and change the mission state only once nothing can refuse the
 * order, so a refusal or a prompt without an entry leaves it as it was.
 */
#include "commands/bomb.hpp"

#include "console/arith.hpp"
#include "console/text_ops.hpp"
#include "game/geometry.hpp"
#include "game/mission_observer.hpp"
#include "game/rules.hpp"

namespace x7 {

Action arm_bomb(Console& console, MissionState& s) {
    if (s.bomber.bomb_state == BombState::released) {
        console.print_line("BOMB ALREADY DROPPED.");
        return Action::refused;
    }
    const std::optional<std::string> entry = console.prompt_line("FAIL SAFE CODE");
    if (!entry) return Action::program_over;
    if (to_upper(*entry) == s.mission.fail_safe_code) s.bomber.bomb_state = BombState::armed;
    // The state decides, not the code: an armed bomb answers every entry with "armed".
    if (s.bomber.bomb_state == BombState::not_armed) {
        console.print_line("WRONG CODE.");
        return Action::refused;
    }
    console.print_line("BOMB ARMED.");
    // Runs on every accepted order, so arming an already armed bomb multiplies the factor once
    // more.
    s.bomber.detection_factor =
        to_single(Ext(s.bomber.detection_factor) * rules::armed_detection_gain);
    return Action::done;
}

Action drop_bomb(Console& console, MissionState& s) {
    if (s.bomber.bomb_state != BombState::armed) {
        console.print_line(s.bomber.bomb_state == BombState::released ? "BOMB ALREADY DROPPED."
                                                                      : "BOMB NOT ARMED.");
        return Action::refused;
    }
    const std::optional<std::string> entry = console.prompt_line("TARGET");
    if (!entry) return Action::program_over;
    if (text_length(*entry) < 2) {
        console.print_line("IMPROPER TARGET.");
        return Action::refused;
    }
    // Only the first two characters count, in either case: "ki" and "KIEV" both look up KI. The
    // length test above makes sure both are there.
    const int city = find_site_by_prefix(s.world, first_chars(to_upper(*entry), 2));
    if (city < 1 || city > target_count) {  // no site, the home base or a complex
        console.print_line("IMPROPER TARGET.");
        return Action::refused;
    }
    const std::string& name = s.world.sites[city].name;
    // A city at exactly the bomb's range can still be hit.
    if (compute_site_range(s.bomber, s.world.sites[city]) > rules::bomb_range) {
        console.print_text(name);
        console.print_line(" NOT IN RANGE.");
        return Action::refused;
    }
    const std::optional<std::string> confirmation = console.prompt_line("CONFIRM DROP (Y/N)");
    if (!confirmation) return Action::program_over;
    // The whole entry is compared: "y" passes, but "YES" or an empty line calls the drop off.
    if (to_upper(*confirmation) != "Y") return Action::refused;  // still armed, silently

    console.pause_briefly(rules::short_pause);
    console.print_text(name);
    console.print_line(" DESTROYED.");
    s.bomber.detection_factor =
        to_single(Ext(s.bomber.detection_factor) / rules::drop_detection_loss);
    s.mission.destroyed_target = city;
    s.bomber.speed = to_single(Ext(s.bomber.speed) + rules::drop_speed_gain);
    s.bomber.climb_rate = to_single(Ext(s.bomber.climb_rate) + rules::drop_climb_gain);
    s.bomber.bomb_state = BombState::released;
    // Told last, so the observer sees the bomb released and the speed and climb rate already
    // raised.
    if (s.observer) s.observer->bomb_dropped(s, city);
    return Action::done;
}

}  // namespace x7
