/*
 * Ranks missions and players and sets them out as two text tables. place_key holds the order of
 * missions, and best_missions filters and sorts by it. player_records takes places from that same
 * list, so a "#" in the lower table names a row's number in the upper one. hall_of_fame_text
 * builds every table line through row and cell, which cut what does not fit.
 */
#include "keeping/hall_of_fame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <tuple>

namespace x7 {

namespace {

// The order of the rule: what sorts first is better.
auto place_key(const FlownMission& m) {
    // Tuples compare from the left and the smaller wins: hitting the primary target gives false,
    // which sorts before true, and 5 complexes become -5, ahead of -3. The views point into `m`,
    // so a key must not outlive its mission.
    return std::tuple(m.destroyed != m.target, -m.complexes, m.seconds, std::string_view(m.when),
                      std::string_view(m.player));
}

// The result is exactly `width` bytes: "ace" in 5 becomes "ace" and two blanks, or the blanks
// first when `right` is set. Cutting first keeps the subtraction from wrapping.
std::string cell(std::string_view text, std::size_t width, bool right = false) {
    if (text.size() > width) text = text.substr(0, width);
    const std::string blanks(width - text.size(), ' ');
    return right ? blanks + std::string(text) : std::string(text) + blanks;
}

// Rounds down, so 59.9 reads "59 s"; a time that is not finite, or is above 1e12, becomes a dash.
std::string whole_seconds(double seconds) {
    char text[32];
    if (!std::isfinite(seconds) || seconds > 1e12) return "-";
    std::snprintf(text, sizeof text, "%.0f s", std::floor(seconds));
    return text;
}

// A table's columns, from the most wanted: those that fit in the width are shown.
struct Column {
    std::string_view heading;
    std::size_t width;
    bool right;
};

// `cells` needs an entry for each column, in the same order.
std::string row(const std::vector<Column>& columns, const std::vector<std::string>& cells,
                std::size_t width) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string next =
            (i == 0 ? "" : "  ") + cell(cells[i], columns[i].width, columns[i].right);
        // Stops at the first column that does not fit, rather than trying narrower ones after it.
        // Headings and rows have the same widths, so they lose the same columns and stay aligned.
        if (line.size() + next.size() > width) break;
        line += next;
    }
    while (line.ends_with(' ')) line.pop_back();
    return line + "\n";
}

std::vector<std::string> headings(const std::vector<Column>& columns) {
    std::vector<std::string> cells;
    for (const Column& column : columns) cells.emplace_back(column.heading);
    return cells;
}

}  // namespace

bool ranks(const FlownMission& mission) {
    return mission.ending == "landed" && !mission.destroyed.empty();
}

std::vector<FlownMission> best_missions(const std::vector<FlownMission>& missions) {
    std::vector<FlownMission> best;
    std::copy_if(missions.begin(), missions.end(), std::back_inserter(best), ranks);
    // Missions with equal keys stay in the order they were given.
    std::stable_sort(best.begin(), best.end(), [](const FlownMission& a, const FlownMission& b) {
        return place_key(a) < place_key(b);
    });
    return best;
}

std::vector<PlayerRecord> player_records(const std::vector<FlownMission>& missions) {
    std::map<std::string, PlayerRecord> by_name;
    for (const FlownMission& mission : missions) {
        PlayerRecord& record = by_name[mission.player];
        record.player = mission.player;
        ++record.missions;
        record.ranked += ranks(mission);
    }
    const std::vector<FlownMission> best = best_missions(missions);
    // Goes from the worst place to the best, so the last write for a player is the best one: with
    // places 2 and 5, 5 is written first and 2 replaces it. Players with no ranked mission keep 0.
    for (std::size_t i = best.size(); i-- > 0;) by_name[best[i].player].best = i + 1;
    std::vector<PlayerRecord> records;
    for (auto& [name, record] : by_name) records.push_back(record);
    // No best mission sorts last.
    const auto key = [](const PlayerRecord& r) {
        // The counts are made signed before they are negated; an unsigned 0 would stay 0 and sort
        // ahead of every wrapped count. Names are unique here, so no two keys are equal.
        return std::tuple(-static_cast<long>(r.ranked), r.best == 0, r.best,
                          -static_cast<long>(r.missions), std::string_view(r.player));
    };
    std::sort(records.begin(), records.end(),
              [&](const PlayerRecord& a, const PlayerRecord& b) { return key(a) < key(b); });
    return records;
}

std::string hall_of_fame_text(const std::vector<FlownMission>& missions, std::size_t width) {
    // At 20 columns the first two of the upper table still fit, as they take 2 + 2 + 12 = 16.
    width = std::max<std::size_t>(width, 20);
    std::string text = "HALL OF FAME\n\n";
    const std::vector<FlownMission> best = best_missions(missions);
    if (best.empty()) {
        text += missions.empty() ? "No missions flown yet.\n"
                                 : "No mission has destroyed a city and landed yet.\n";
    } else {
        // The widths add up to 65, and six gaps of two make 77, so a width of 76 drops ENDED.
        const std::vector<Column> columns = {{"#", 2, true},        {"PLAYER", 12, false},
                                             {"TIME", 8, true},     {"BOMBED", 12, false},
                                             {"TARGET", 12, false}, {"COMPLEXES", 9, true},
                                             {"ENDED", 10, false}};
        text += row(columns, headings(columns), width);
        for (std::size_t i = 0; i < best.size() && i < hall_missions_shown; ++i) {
            const FlownMission& m = best[i];
            text += row(columns,
                        {std::to_string(i + 1), m.player, whole_seconds(m.seconds), m.destroyed,
                         m.target, std::to_string(m.complexes), m.when.substr(0, 10)},
                        width);
        }
    }
    // Stands apart from the table above, so players are listed even when no mission ranks yet.
    if (!missions.empty()) {
        text += "\n";
        const std::vector<Column> columns = {{"PLAYER", 12, false},
                                             {"HOME WITH A CITY", 16, true},
                                             {"BEST", 4, true},
                                             {"MISSIONS", 8, true}};
        text += row(columns, headings(columns), width);
        const std::vector<PlayerRecord> records = player_records(missions);
        // With both tables full the text has 22 lines: 2 for the title, 11 for missions, a blank
        // one and 8 for players.
        for (std::size_t i = 0; i < records.size() && i < hall_players_shown; ++i) {
            const PlayerRecord& r = records[i];
            // The place counts all ranked missions, not just those shown, so it can be "#14" with
            // ten rows above.
            text +=
                row(columns,
                    {r.player, std::to_string(r.ranked),
                     r.best == 0 ? "-" : "#" + std::to_string(r.best), std::to_string(r.missions)},
                    width);
        }
    }
    return text;
}

}  // namespace x7
