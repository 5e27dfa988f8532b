// What the game tells an observer: each threat's launch with its site and slot and its end
// with its fate, the complexes destroyed, the drop, every step and the ending; and that a game
// listened to prints and draws exactly what it does unheard.
#include "game/mission_observer.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "commands/bomb.hpp"
#include "commands/evasion.hpp"
#include "commands/phoenix.hpp"
#include "sim/advance.hpp"
#include "sim/sites.hpp"
#include "sim/threats.hpp"
#include "tests/game/game_fixture.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/files.hpp"

namespace x7::test {
namespace {

constexpr int pinsk = 19, ukhta = 27, moskva = 5;

struct Listened : TestMission {
    EventLog log;
    Listened() { s.observer = &log; }
    // A command's action alone, with these keys.
    void act(Action (*handler)(Console&, MissionState&), std::string_view keys = {}) {
        device.add_keys(keys);
        handler(console, s);
    }
};

TEST(MissionObserver, EachRemovedThreatIsToldWithItsFateBeforeItsSlotIsFreed) {
    struct Row {
        const char* what;
        std::function<void(Listened&)> act;
        ThreatFate fate;
    };
    const Row rows[] = {
        {"a Phoenix hits the MIG", [](Listened& m) { m.act(launch_phoenix, "m\n"); },
         ThreatFate::phoenix},
        {"ECM jams it",
         [](Listened& m) {
             m.draw_next(0);  // the jamming draw: not above any chance
             m.act(use_ecm);
         },
         ThreatFate::jammed},
        {"evasive action shakes it off",
         [](Listened& m) {
             m.draw_next(0, 5);  // after the four draws of the jinks
             m.act(evasive_action);
         },
         ThreatFate::shaken_off},
        {"it bursts",
         [](Listened& m) {
             m.s.mission.time = m.s.threats[4].intercept_time;
             process_threat_slots(m.console, m.s);
         },
         ThreatFate::burst},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Listened m;
        m.set_slot(4, 25, 5);
        row.act(m);
        const std::vector<LoggedEvent> ended = m.log.of_kind(LoggedEvent::ended);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].slot, 4);
        EXPECT_EQ(ended[0].designation, 25);  // told while the slot still held it
        EXPECT_EQ(ended[0].fate, row.fate);
        EXPECT_FALSE(m.s.threats[4].in_flight());
    }
}

TEST(MissionObserver, AThreatThatStaysIsNotTold) {
    Listened m;
    m.set_slot(4, 3, 5);
    m.draw_next(last_draw);  // a SAM missed by the Phoenix
    m.act(launch_phoenix, "s\n");
    m.draw_next(last_draw);  // not jammed
    m.act(use_ecm);
    EXPECT_TRUE(m.s.threats[4].in_flight());
    EXPECT_TRUE(m.log.of_kind(LoggedEvent::ended).empty());
}

TEST(MissionObserver, ALaunchIsToldWithItsComplexAndSlot) {
    Listened m;
    m.place_near(pinsk, 0, 437);
    m.s.threats[10].designation = 7;
    m.s.mission.time = 1000;
    ASSERT_TRUE(launch_threat(m.console, m.s, pinsk));
    const std::vector<LoggedEvent> launched = m.log.of_kind(LoggedEvent::launched);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].site, pinsk);
    EXPECT_EQ(launched[0].slot, 9);  // the highest free slot
    EXPECT_EQ(launched[0].designation, m.s.threats[9].designation);
    EXPECT_EQ(launched[0].intercept_time, m.s.threats[9].intercept_time);

    // With every slot taken nothing is launched, and nothing told.
    for (int i = 1; i <= threat_slot_count; ++i) m.s.threats[i] = {3, 5000};
    EXPECT_FALSE(launch_threat(m.console, m.s, pinsk));
    EXPECT_EQ(m.log.of_kind(LoggedEvent::launched).size(), 1u);
}

TEST(MissionObserver, AComplexHitAndTheBombAreToldWhereTheyHappen) {
    Listened m;
    m.place_near(ukhta, 0, -150);
    m.act(launch_phoenix, "uk\n");
    m.act(launch_phoenix, "xx\n");  // refused: nothing told
    m.place_near(moskva, 100, 0);
    m.s.bomber.bomb_state = BombState::armed;
    m.act(drop_bomb, "mo\nn\n");  // declined: nothing told
    m.act(drop_bomb, "mo\ny\n");
    ASSERT_EQ(m.log.events.size(), 2u);
    EXPECT_EQ(m.log.events[0].kind, LoggedEvent::complex_hit);
    EXPECT_EQ(m.log.events[0].site, ukhta);
    EXPECT_EQ(m.log.events[1].kind, LoggedEvent::dropped);
    EXPECT_EQ(m.log.events[1].site, moskva);
    EXPECT_EQ(m.log.events[1].x, m.s.bomber.x);
    EXPECT_EQ(m.log.events[1].y, m.s.bomber.y);
}

TEST(MissionObserver, EveryStepIsToldOnceAfterItsFlight) {
    Listened m;
    m.s.mission.time = 100;
    m.s.mission.command_end_time = 130;  // one command step
    const float x = m.s.bomber.x;
    ASSERT_EQ(advance_simulation(m.console, m.s), Outcome::prompt);
    ASSERT_EQ(m.log.events.size(), 1u);
    EXPECT_EQ(m.log.events[0].kind, LoggedEvent::step);
    EXPECT_EQ(m.log.events[0].time, 130);
    EXPECT_EQ(m.log.events[0].y, m.s.bomber.y);
    EXPECT_NE(m.log.events[0].y, 4000);  // flown north before it was told
    EXPECT_EQ(m.log.events[0].x, x);

    // A free advance that nothing stops runs its longest and tells each of its steps.
    Listened idle;
    idle.s.bomber.speed = 0;
    idle.s.bomber.altitude = idle.s.bomber.ordered_altitude = 0;
    ASSERT_EQ(advance_simulation(idle.console, idle.s), Outcome::prompt);
    EXPECT_EQ(idle.log.of_kind(LoggedEvent::step).size(), std::size_t(max_free_steps));
}

// The golden games, each played with and without an observer.
struct GoldenGame {
    const char* name;
    Outcome ending;  // of its first mission
};

long seed_hundredths(const std::string& args) {
    const std::string seed = args.substr(args.find(' ') + 1);
    return std::lround(std::stod(seed) * 100);
}

TEST(MissionObserver, AGameListenedToIsTheSameGameAndEveryThreatEndsOnce) {
    const GoldenGame games[] = {
        {"mission_fuel_again", Outcome::out_of_fuel},
        {"strike_and_return", Outcome::returned_home},
        {"shot_down", Outcome::destroyed},
        {"crash_after_airburst", Outcome::crashed},
    };
    std::size_t launches = 0;
    for (const GoldenGame& game : games) {
        SCOPED_TRACE(game.name);
        const std::string base = std::string(X7_TRANSCRIPTS) + "/" + game.name;
        const std::string keys = read_file(base + ".keys");
        const long clock = seed_hundredths(read_file(base + ".args"));
        ASSERT_FALSE(keys.empty());

        const PlayedGame unheard = play_through(keys, clock);
        TestDevice device(keys, clock);
        Console console(device);
        MissionState state;
        EventLog log;
        play_game(console, state, {}, &log);
        EXPECT_EQ(device.transcript(), unheard.screen);
        EXPECT_EQ(console.generator().state(), [&] {
            TestDevice again(keys, clock);
            Console quiet(again);
            MissionState s;
            play_game(quiet, s);
            return quiet.generator().state();
        }());
        EXPECT_EQ(state.observer, nullptr);  // the observer stands only while the game runs

        // Each launch ends exactly once, in its own slot, before its mission's end; steps
        // never go back in time.
        std::map<int, LoggedEvent> flying;  // by slot
        float time = 0;
        int missions = 0, endings = 0;
        for (const LoggedEvent& e : log.events) {
            switch (e.kind) {
                case LoggedEvent::started:
                    ++missions;
                    time = 0;
                    EXPECT_TRUE(flying.empty());
                    break;
                case LoggedEvent::step:
                    EXPECT_GE(e.time, time);
                    time = e.time;
                    break;
                case LoggedEvent::launched:
                    EXPECT_GT(e.site, target_count);
                    EXPECT_EQ(flying.count(e.slot), 0u);
                    flying[e.slot] = e;
                    break;
                case LoggedEvent::ended:
                    ASSERT_EQ(flying.count(e.slot), 1u);
                    EXPECT_EQ(flying[e.slot].designation, e.designation);
                    // A command removes a threat before it is due; a burst comes when it is.
                    if (e.fate == ThreatFate::burst) {
                        EXPECT_GE(e.time, e.intercept_time);
                    } else if (e.fate != ThreatFate::in_flight) {
                        EXPECT_LT(e.time, e.intercept_time);
                    }
                    flying.erase(e.slot);
                    break;
                case LoggedEvent::mission_over:
                    ++endings;
                    EXPECT_TRUE(flying.empty());
                    if (endings == 1) {
                        EXPECT_EQ(e.ending, game.ending);
                    }
                    break;
                default: break;
            }
        }
        EXPECT_EQ(missions, endings);
        EXPECT_GE(missions, 1);
        launches += log.of_kind(LoggedEvent::launched).size();
    }
    EXPECT_GT(launches, 0u);
}

}  // namespace
}  // namespace x7::test
