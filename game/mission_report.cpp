/*
 * Copies a mission's result into a report that holds names rather than site indexes, so it can be
 * read without the world.
 */
#include "game/mission_report.hpp"

namespace x7 {

MissionReport report_mission(const MissionState& s, Outcome ending) {
    MissionReport report;
    report.ending = ending;
    report.target = s.world.sites[s.mission.primary_target].name;
    if (s.mission.destroyed_target != 0) {
        report.destroyed = s.world.sites[s.mission.destroyed_target].name;
    }
    report.mission_time = s.mission.time;
    for (int i = target_count + 1; i <= site_count; ++i) {
        // The comparison adds 1 for a destroyed complex, otherwise 0.
        report.complexes_destroyed += s.mission.site_status[i] == SiteStatus::destroyed;
    }
    return report;
}

}  // namespace x7
