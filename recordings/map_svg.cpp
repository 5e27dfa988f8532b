/*
 * Draws a mission's map data as one SVG text. write_map_svg first fixes the box of the world to
 * show, then fills two Drawings: the map, in kilometres, and the title, scale and legend, in
 * pixels. They are joined only at the end, because the legend's length decides the picture's
 * height, which the outer svg element states first. The map part sits in an inner svg whose
 * viewBox turns kilometres into pixels, and Drawing::unit lets marks and letters keep their pixel
 * size there. SVG paints in document order, so the order of the draw calls decides what lies on
 * top.
 */
#include "recordings/map_svg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "recordings/map_text.hpp"

namespace x7 {

namespace {

constexpr int title_line = 22;         // px, a line of the title band
constexpr int title_fits = 58;         // characters of the title on one line
constexpr int legend_row = 18;         // px
constexpr double complex_reach = 750;  // km, where a complex can launch
constexpr double drop_reach = 250;     // km, where the bomb can be released
constexpr double thule_near = 1500;    // km: Thule is drawn when it lies this close to the map
const char* const sans = "sans-serif";

// The route's colour by altitude, in bands of 5000 m.
struct AltitudeBand {
    // The upper limit, itself outside the band. The rows must stay in ascending order, since the
    // first one whose limit lies above the altitude is taken.
    float below;  // m
    const char* colour;
    const char* words;
};
constexpr AltitudeBand altitude_bands[] = {
    {5000, "#d7301f", "below 5000 m"},
    {10000, "#fc8d59", "5000 to 10000 m"},
    {15000, "#41ab5d", "10000 to 15000 m"},
    {20000, "#2b8cbe", "15000 to 20000 m"},
    {std::numeric_limits<float>::infinity(), "#253494", "20000 m and higher"},
};
// An altitude of exactly 5000 fails the first test and gets the colour of 5000 to 10000 m. Just an
// infinite or NaN altitude passes the whole loop, and it takes the last band's colour.
const char* altitude_colour(float altitude) {
    for (const AltitudeBand& band : altitude_bands) {
        if (altitude < band.below) return band.colour;
    }
    return altitude_bands[std::size(altitude_bands) - 1].colour;
}

const char* const sam_colour = "#6a3d9a";
const char* const mig_colour = "#8c510a";
const char* const complex_colour = "#a50f15";
const char* const lost_colour = "#737373";  // what was destroyed

// A number with `decimals` places; -0 is written 0.
std::string number(double x, int decimals = 1) {
    // The comparison holds for -0 too, and the assignment drops its sign.
    if (x == 0) x = 0;
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals);
    // A value too long for the buffer is written as 0, so that the attribute it goes into still
    // holds a number.
    return error == std::errc{} ? std::string(text, end) : std::string("0");
}
// A single as the shortest text that reads back as the same single.
std::string exact(float x) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, x);
    return error == std::errc{} ? std::string(text, end) : std::string("0");
}

// `text` added to `out` as XML text or an attribute's value.
void add_escaped(std::string& out, std::string_view text) {
    // Text with nothing to escape, the usual case for names and labels, goes in with one append.
    if (text.find_first_of("&<>\"") == std::string_view::npos) {
        out.append(text);
        return;
    }
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    add_escaped(out, text);
    return out;
}

// A rectangle that grows to hold what is added. It starts inside out, left and top at plus
// infinity, right and bottom at minus infinity, so the first add sets all four sides. The other
// sides are initialised from left, which must therefore stay declared first. Before the first add
// its width and height mean nothing.
struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    void add(double x, double y, double margin = 0) {
        left = std::min(left, x - margin);
        right = std::max(right, x + margin);
        top = std::min(top, y - margin);
        bottom = std::max(bottom, y + margin);
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool holds(double x, double y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    // How far (x, y) lies outside, 0 inside.
    double distance(double x, double y) const {
        // At most one of the two differences is positive in a box that holds something. For sides
        // at 100 and 300, x = 50 gives 50, x = 340 gives 40 and x = 200 gives 0.
        const double dx = std::max({left - x, 0.0, x - right});
        const double dy = std::max({top - y, 0.0, y - bottom});
        return std::hypot(dx, dy);
    }
};

// Where the map reaches: every site with its reach, all the mission flew through, and Thule
// when near; then a margin, and a shape between 1:2 and 2:1.
Box map_extent(const MissionMap& map) {
    Box box;
    for (int i = 1; i <= site_count; ++i) {
        const Site& site = map.world.sites[i];
        // Sites are numbered from 1, the cities up to target_count and the complexes after them. A
        // complex needs room for its whole launch circle, a city just for its mark.
        box.add(site.x, site.y, i > target_count ? complex_reach : 100);
    }
    for (const MapPoint& p : map.route) box.add(p.x, p.y, 50);
    if (map.drop) box.add(map.drop->at.x, map.drop->at.y, drop_reach);
    // Thule is the origin of the map's coordinates. The test uses the box as grown so far, so it
    // has to come after the sites, the route and the drop.
    if (box.distance(0, 0) < thule_near) box.add(0, 0, 150);
    // The cities' names run to the east of them, at about 7.5 px a letter.
    const double km_per_px = std::max(box.width(), box.height() / 2) / map_width;
    // The scale is an estimate from the box before names and margins are added; half the height
    // counts as well, because a narrow box is widened to that below. A name of six letters needs
    // 14 + 7.5 * 6 = 59 px to the east of its city.
    for (int i = 1; i <= target_count; ++i) {
        const Site& site = map.world.sites[i];
        box.add(site.x + (14 + 7.5 * double(site.name.size())) * km_per_px, site.y);
    }
    const double margin = std::max(box.width(), box.height()) * 0.03;
    // add takes its coordinates by value, so each call moves the two sides of its corner outward
    // by the margin and leaves the opposite sides alone.
    box.add(box.left, box.top, margin);
    box.add(box.right, box.bottom, margin);
    if (box.height() < box.width() / 2) {
        // The missing height is shared between top and bottom to keep the contents centred: a box
        // of 4000 by 1000 km grows by 500 km at each, to 4000 by 2000.
        const double grow = (box.width() / 2 - box.height()) / 2;
        box.top -= grow;
        box.bottom += grow;
    } else if (box.width() < box.height() / 2) {
        const double grow = (box.height() / 2 - box.width()) / 2;
        box.left -= grow;
        box.right += grow;
    }
    return box;
}

// The document being written, and the scale of the part being drawn: units of the current
// coordinates per pixel of the picture (km in the map, 1 in the bands).
class Drawing {
public:
    // Open to the draw functions, which append their group tags to it directly. They must close
    // each group they open, or the rest of the document would nest inside it.
    std::string out;
    double unit = 1;

private:
    void put(std::string_view text) { out.append(text); }
    void put(double x) {
        if (x == 0) x = 0;  // -0 is written 0
        char text[64];
        const auto [end, error] =
            std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 1);
        if (error == std::errc{}) out.append(text, end);
        else out += '0';
    }

public:
    // Turns a size on the picture into the current coordinates. With a unit of 5 km per pixel,
    // px(6) is 30 km, which the inner viewBox scales back to 6 pixels.
    double px(double pixels) const { return pixels * unit; }

    // Each part appended in turn: text as it is, a number with one decimal.
    template <typename... Parts>
    void add(const Parts&... parts) {
        (put(parts), ...);
    }

    // x and y are in current coordinates and the size is in pixels. The words are escaped here,
    // but extra goes into the tag as it stands: it must begin with a blank and hold finished
    // attributes.
    void text(double x, double y, std::string_view words, double size_px = 12,
              std::string_view extra = "") {
        add("<text x=\"", x, "\" y=\"", y, "\" font-family=\"", sans, "\" font-size=\"",
            px(size_px), "\" fill=\"#111\"", extra, ">");
        add_escaped(out, words);
        add("</text>\n");
    }
    // The width is given in pixels and does not go through px, because non-scaling-stroke keeps
    // the stroke out of the viewBox's scaling. The dash patterns passed in extra are in pixels for
    // the same reason.
    void line(double x1, double y1, double x2, double y2, std::string_view colour, double width_px,
              std::string_view extra = "") {
        add("<line x1=\"", x1, "\" y1=\"", y1, "\" x2=\"", x2, "\" y2=\"", y2, "\" stroke=\"",
            colour, "\" stroke-width=\"", width_px, "\" vector-effect=\"non-scaling-stroke\"",
            extra, "/>\n");
    }
    // Unlike the stroke's width, r is in current coordinates: the marks pass px(...), and the
    // circles of reach pass plain kilometres.
    void circle(double x, double y, double r, std::string_view fill, std::string_view stroke,
                double width_px, std::string_view extra = "") {
        add("<circle cx=\"", x, "\" cy=\"", y, "\" r=\"", r, "\" fill=\"", fill, "\" stroke=\"",
            stroke, "\" stroke-width=\"", width_px, "\" vector-effect=\"non-scaling-stroke\"",
            extra, "/>\n");
    }
    void polygon(std::initializer_list<std::pair<double, double>> corners, std::string_view fill,
                 std::string_view stroke, double width_px) {
        add("<polygon points=\"");
        for (const auto& [x, y] : corners) add(x, ",", y, " ");
        // Each corner leaves a blank behind it, and the last blank becomes the closing quote. The
        // list must not be empty, or the opening quote would be the character replaced.
        out.back() = '"';
        add(" fill=\"", fill, "\" stroke=\"", stroke, "\" stroke-width=\"", width_px,
            "\" vector-effect=\"non-scaling-stroke\"/>\n");
    }

    // The marks, each centred on (x, y), `size` pixels across.
    void cross(double x, double y, const char* colour, double size = 10) {
        const double d = px(size / 2);
        line(x - d, y - d, x + d, y + d, colour, 2.5);
        line(x - d, y + d, x + d, y - d, colour, 2.5);
    }
    void city_mark(double x, double y, bool primary) {
        const double d = px(primary ? 6 : 4);
        polygon({{x - d, y - d}, {x + d, y - d}, {x + d, y + d}, {x - d, y + d}},
                primary ? "#111" : "#fff", "#111", 1.5);
    }
    void complex_mark(double x, double y, bool live) {
        const double d = px(5);
        polygon({{x, y - d}, {x + d, y + d * 0.8}, {x - d, y + d * 0.8}},
                live ? complex_colour : "#fff", live ? complex_colour : lost_colour, 1.5);
        // Drawn after the triangle, so that the cross lies over it.
        if (!live) cross(x, y, lost_colour, 9);
    }
    void burst_mark(double x, double y) { circle(x, y, px(6), "#ff7f00", "#7f2704", 1.5); }
    // Every fate has a shape of its own, so that the threats can be told apart without colour. The
    // legend draws its samples with this same method, and a changed mark changes in both places.
    void fate_mark(double x, double y, ThreatFate fate) {
        const double d = px(4.5);
        switch (fate) {
            case ThreatFate::burst: burst_mark(x, y); break;
            case ThreatFate::phoenix: cross(x, y, "#111", 9); break;
            case ThreatFate::jammed:
                polygon({{x - d, y - d}, {x + d, y - d}, {x + d, y + d}, {x - d, y + d}}, "#fff",
                        "#111", 1.5);
                break;
            case ThreatFate::shaken_off:
                polygon({{x - d, y + d}, {x, y - d}, {x + d, y + d}}, "#fff", "#111", 1.5);
                break;
            case ThreatFate::in_flight: circle(x, y, d, "#fff", "#111", 1.5); break;
        }
    }
    void drop_mark(double x, double y) {
        const double d = px(6);
        polygon({{x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}}, "#ffd92f", "#111", 1.5);
    }
    void home_mark(double x, double y) {
        const double d = px(6);
        // The last corner but one is pulled up to 0.4 of the half size below the centre, which
        // cuts a notch into the base and makes an arrowhead. Smaller y is further up, so it points
        // north.
        polygon({{x, y - d}, {x + d, y + d}, {x, y + d * 0.4}, {x - d, y + d}}, "#1b7837", "#111",
                1);
    }
    // The arrowhead of Thule for a landing, a ringed red cross for a mission that was lost, and a
    // black square for one that the program's end cut off. It goes where the route stops, which
    // for a landing is not Thule itself.
    void end_mark(double x, double y, const MissionMap& map) {
        if (map.ended && map.ending == Outcome::returned_home) {
            home_mark(x, y);
        } else if (map.ended && map.ending != Outcome::program_over) {
            circle(x, y, px(7), "#fff", "#d7301f", 2);
            cross(x, y, "#d7301f", 9);
        } else {
            const double d = px(5);
            polygon({{x - d, y - d}, {x + d, y - d}, {x + d, y + d}, {x - d, y + d}}, "#111",
                    "#111", 1);
        }
    }
};

// The leading blank lets calls be strung together inside a tag. The value is escaped, the name is
// not.
std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + escaped(value) + "\"";
}

// A "nice" length for the scale bar: about a fifth of the map's width.
double scale_length(double width_km) {
    const double nice[] = {50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000, 20000, 50000};
    double best = nice[0];
    for (double n : nice) {
        // The list ascends, so the last length that fits wins: a map 3000 km wide allows 600 km
        // and gets 500. One less than 250 km wide keeps the first, 50 km, though it is more than a
        // fifth.
        if (n <= width_km / 5) best = n;
    }
    return best;
}

// The interval of the route's time marks: at most about 40 over the mission.
double mark_interval(float last_time) {
    const double intervals[] = {600, 1800, 3600, 7200, 21600, 43200, 86400};
    for (double interval : intervals) {
        // The first interval that gives few enough marks is taken. Ten hours are 36000 s: every
        // 600 s would make 60 marks, every 1800 s makes 20, so the marks stand half an hour apart.
        if (last_time / interval <= 40) return interval;
    }
    // Past 40 days the interval is a whole number of days, rounded up: 50 days divided by 40 is
    // 1.25 days, which becomes 2.
    return std::ceil(last_time / 40 / 86400) * 86400;
}

// Worded to follow "every " in the legend, so an interval of 3600 s is just "hour", while 600 s
// gives "10 minutes" and 86400 s "24 hours".
std::string interval_words(double seconds) {
    if (seconds < 3600) return std::to_string(std::lround(seconds / 60)) + " minutes";
    if (seconds == 3600) return "hour";
    return std::to_string(std::lround(seconds / 3600)) + " hours";
}

// The route must hold at least one point, since its first and last are read without a test. A
// single point draws no segment, just the start mark.
void draw_route(Drawing& d, const MissionMap& map) {
    const std::vector<MapPoint>& route = map.route;
    d.out += "<g id=\"route\">\n";
    for (std::size_t i = 1; i < route.size(); ++i) {
        // A segment takes the altitude and time of the point it leads to, so a climb past a band's
        // limit changes colour with the first segment that ends above it.
        d.line(route[i - 1].x, route[i - 1].y, route[i].x, route[i].y,
               altitude_colour(route[i].altitude), 3,
               " class=\"route\" stroke-linecap=\"round\"" +
                   attribute("data-time", exact(route[i].time)) +
                   attribute("data-altitude", exact(route[i].altitude)));
    }
    // Marks at every interval of mission time along the route, every third one labelled.
    const double interval = mark_interval(route.back().time);
    // i is not set back between marks: the times of the marks rise, as the route's must, so one
    // pass serves them all. Several marks may fall on the same segment, and then i simply stays
    // where it is.
    std::size_t i = 1;
    for (int k = 1; i < route.size(); ++k) {
        const double t = k * interval;
        while (i < route.size() && route[i].time < t) ++i;
        // No point is as late as this mark, so neither it nor a later one lies on the route.
        if (i == route.size()) break;
        const MapPoint& a = route[i - 1];
        const MapPoint& b = route[i];
        // The mark's place by linear share of time: for points at 1700 s and 1900 s, the mark of
        // 1800 s lies at f = 0.5, halfway. Where the times do not rise, f = 1 takes the later
        // point and avoids a division by zero.
        const double f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
        const double x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
        d.circle(x, y, d.px(3), "#fff", "#111", 1, " class=\"time-mark\"");
        if (k % 3 == 0) d.text(x + d.px(6), y - d.px(4), format_mission_time(float(t)), 12);
    }
    const MapPoint& start = route.front();
    d.circle(start.x, start.y, d.px(5), "#fff", "#111", 2,
             " class=\"route-start\"" + attribute("data-time", exact(start.time)) +
                 attribute("data-altitude", exact(start.altitude)));
    d.text(start.x + d.px(8), start.y + d.px(4), "START", 12, " font-weight=\"bold\"");
    d.out += "</g>\n";
}

// The circles of reach form a group of their own ahead of the sites, so that no circle covers a
// site's mark or name.
void draw_sites(Drawing& d, const MissionMap& map) {
    d.out += "<g id=\"reach\">\n";
    for (int i = target_count + 1; i <= site_count; ++i) {
        const Site& site = map.world.sites[i];
        if (map.destroyed(i)) {
            d.circle(site.x, site.y, complex_reach, "none", lost_colour, 1,
                     " stroke-opacity=\"0.5\" stroke-dasharray=\"4 4\"");
        } else {
            d.circle(site.x, site.y, complex_reach, complex_colour, complex_colour, 1,
                     " fill-opacity=\"0.035\" stroke-opacity=\"0.3\"");
        }
    }
    d.out += "</g>\n<g id=\"sites\">\n";
    for (int i = 1; i <= site_count; ++i) {
        const Site& site = map.world.sites[i];
        const bool city = i <= target_count;
        const bool primary = i == map.primary_target;
        // A city counts as destroyed when the drop was on it; map.destroyed is asked about
        // complexes alone. With no drop, every city stands.
        const bool bombed = city && map.drop && map.drop->city == i;
        std::string state =
            city ? (bombed ? "destroyed" : "standing") : (map.destroyed(i) ? "destroyed" : "live");
        d.out +=
            "<g class=\"site " + std::string(city ? "city" : "complex") + "\"" +
            attribute("data-site", site.name) +
            (city ? attribute("data-role", primary ? "primary" : "alternate") : "") +
            attribute("data-state", state) + ">\n<title>" + escaped(site.name) + ", " +
            (city ? (primary ? "the primary target" : "an alternate target") : "defense complex") +
            (state == "destroyed" ? ", destroyed" : "") + "</title>\n";
        if (city) {
            // The burst goes first and the smaller city square over it, so a bombed city still
            // shows whether it was the primary target.
            if (bombed) d.burst_mark(site.x, site.y);
            d.city_mark(site.x, site.y, primary);
            d.text(site.x + d.px(8), site.y + d.px(4), site.name, primary ? 13 : 12,
                   primary ? " font-weight=\"bold\"" : "");
        } else {
            d.complex_mark(site.x, site.y, !map.destroyed(i));
            // The first two letters stand for the complex here; the key at the foot of the legend
            // gives the full names.
            d.text(site.x + d.px(7), site.y + d.px(12), site.name.substr(0, 2), 12,
                   map.destroyed(i) ? " fill-opacity=\"0.7\"" : "");
        }
        d.out += "</g>\n";
    }
    d.out += "</g>\n";
}

void draw_threats(Drawing& d, const MissionMap& map) {
    d.out += "<g id=\"threats\">\n";
    for (const MapThreat& threat : map.threats) {
        const Site& site = map.world.sites[threat.site];
        // The threat flew from its complex toward the bomber: it ends as far along as its
        // time had run toward the intercept.
        const MapPoint& at = threat.fate == ThreatFate::in_flight ? map.end : threat.ended;
        // The full time from launch to intercept. A threat launched at 100 s for an intercept at
        // 500 s and ended at 300 s has f = 200 / 400, so its line stops halfway from the complex
        // to the point given by at.
        const double flight = double(threat.intercept_time) - threat.launched.time;
        // An intercept no later than the launch leaves nothing to divide by, and the line then
        // runs the whole way.
        double f = flight > 0 ? (double(at.time) - threat.launched.time) / flight : 1;
        // A burst is drawn at the bomber's position whatever the recorded times say.
        if (threat.fate == ThreatFate::burst) f = 1;
        // Keeps the line between the complex and the bomber when the end lies before the launch or
        // after the intercept.
        f = std::clamp(f, 0.0, 1.0);
        const double x = site.x + f * (at.x - site.x), y = site.y + f * (at.y - site.y);
        const std::string label = threat_label(threat.designation);
        const bool mig = is_mig(threat.designation);
        d.out += "<g class=\"threat\"" + attribute("data-threat", label) +
                 attribute("data-site", site.name) +
                 attribute("data-fate", fate_name(threat.fate)) +
                 attribute("data-launched", exact(threat.launched.time)) +
                 attribute("data-ended", exact(at.time)) + ">\n<title>" + escaped(label) +
                 " from " + escaped(site.name) + "</title>\n";
        d.line(site.x, site.y, x, y, mig ? mig_colour : sam_colour, 1.5,
               mig ? " stroke-dasharray=\"6 3\"" : "");
        d.fate_mark(x, y, threat.fate);
        d.text(x + d.px(7), y - d.px(5), label, 12);
        d.out += "</g>\n";
    }
    d.out += "</g>\n";
}

void draw_drop_and_end(Drawing& d, const MissionMap& map) {
    if (map.drop) {
        const MapPoint& at = map.drop->at;
        const Site& city = map.world.sites[map.drop->city];
        d.out += "<g class=\"drop\"" + attribute("data-city", city.name) +
                 attribute("data-time", exact(at.time)) + ">\n<title>The bomb released on " +
                 escaped(city.name) + "</title>\n";
        // The radius is in kilometres, as the map's coordinates are, and so does not go through
        // px. The circle is centred on the point of release, not on the city.
        d.circle(at.x, at.y, drop_reach, "none", "#111", 1, " stroke-dasharray=\"2 3\"");
        d.line(at.x, at.y, city.x, city.y, "#111", 1, " stroke-dasharray=\"2 3\"");
        d.drop_mark(at.x, at.y);
        d.out += "</g>\n";
    }
    // A mission still in flight gets no ending group; the drop above is drawn for it all the same.
    if (!map.ended) return;
    d.out += "<g class=\"ending\"" + attribute("data-ending", ending_name(map)) +
             attribute("data-time", exact(map.end.time)) + ">\n";
    if (map.ending == Outcome::returned_home) {
        // The landing test holds far from Thule: the flight home is not drawn step by step.
        d.line(map.end.x, map.end.y, 0, 0, "#1b7837", 2, " stroke-dasharray=\"8 5\"");
    }
    d.end_mark(map.end.x, map.end.y, map);
    d.out += "</g>\n";
}

// Thule: itself when in the map, else an arrow at the map's edge pointing to it.
void draw_thule(Drawing& d, const Box& box) {
    d.out += "<g id=\"thule\">\n";
    if (box.holds(0, 0)) {
        d.home_mark(0, 0);
        d.text(d.px(9), d.px(5), "THULE AFB", 13, " font-weight=\"bold\"");
        d.out += "</g>\n";
        return;
    }
    // From the middle of the map toward Thule, stopping short of the edge.
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    // The arrow's tip reaches 16 px ahead of its base, so 40 px leaves room for it inside the
    // edge.
    const double inset = d.px(40);
    // t is the share of the way from the map's middle to Thule, where 1 would be Thule itself.
    // Each test below lowers it to where the way meets the inset side that faces Thule, and the
    // nearest side wins. With cx = 3000, left = 1000 and inset = 200, t is 1800 / 3000 = 0.6, and
    // x comes to 1200, just 200 inside the left side. A zero cx or cy sets no limit and is never a
    // divisor.
    double t = 1;
    if (cx > 0) t = std::min(t, (cx - box.left - inset) / cx);
    if (cy > 0) t = std::min(t, (cy - box.top - inset) / cy);
    if (cx < 0) t = std::min(t, (box.right - inset - cx) / -cx);
    if (cy < 0) t = std::min(t, (box.bottom - inset - cy) / -cy);
    const double x = cx - t * cx, y = cy - t * cy;
    // Not zero: the box does not hold the origin here, so its middle cannot be the origin.
    const double length = std::hypot(cx, cy);
    const double ux = -cx / length, uy = -cy / length;  // toward Thule
    const double a = d.px(16), w = d.px(7);
    // The tip lies 16 px along the direction to Thule. The base corners lie 7 px to either side,
    // along (-uy, ux), the same direction turned by a right angle.
    d.polygon({{x + ux * a, y + uy * a}, {x - uy * w, y + ux * w}, {x + uy * w, y - ux * w}},
              "#1b7837", "#111", 1);
    d.text(x + d.px(4), y + d.px(26), "TO THULE AFB", 12, " font-weight=\"bold\"");
    d.out += "</g>\n";
}

// The north arrow and the scale bar, over the map's corners, in pixels.
void draw_north_and_scale(Drawing& d, const Box& box, int map_top, int map_height) {
    // Drawn in the picture's pixels with a unit of 1, so map_top has to be added to place things
    // over the map.
    const double right = map_width - 24, top = map_top + 14;
    d.out += "<g id=\"north\"><title>North is up</title>\n";
    d.polygon({{right, top}, {right + 8, top + 22}, {right, top + 17}, {right - 8, top + 22}},
              "#111", "#111", 1);
    d.text(right - 4.5, top + 36, "N", 13, " font-weight=\"bold\"");
    d.out += "</g>\n";

    const double km = scale_length(box.width());
    // The bar must use the scale of the inner viewBox: 500 km in a box 3000 km wide take a sixth
    // of map_width.
    const double length = km / box.width() * map_width;
    const double x = 14, y = map_top + map_height - 18;
    d.out += "<g id=\"scale\"><title>Scale</title>\n";
    // A pale plate under the bar and its label keeps them readable over whatever the map shows
    // there. It reaches 6 px past the bar at both ends.
    d.out += "<rect x=\"" + number(x - 6) + "\" y=\"" + number(y - 20) + "\" width=\"" +
             number(length + 12) + "\" height=\"30\" fill=\"#fff\" fill-opacity=\"0.85\"/>\n";
    d.line(x, y, x + length, y, "#111", 3);
    d.line(x, y - 5, x, y + 5, "#111", 1.5);
    d.line(x + length, y - 5, x + length, y + 5, "#111", 1.5);
    d.text(x, y - 7, number(km, 0) + " km", 12);
    d.out += "</g>\n";
}

// The legend, three columns below the map, then the key of the complexes' letters.
int draw_legend(Drawing& d, const MissionMap& map, int top) {
    d.out += "<g id=\"legend\">\n";
    const double columns[] = {14, 212, 404};
    double y = top + 20;
    d.text(columns[0], y, "Route, by altitude", 13, " font-weight=\"bold\"");
    d.text(columns[1], y, "Sites", 13, " font-weight=\"bold\"");
    d.text(columns[2], y, "Threats", 13, " font-weight=\"bold\"");

    // row is the baseline of the current line of text. The samples are drawn 4 px above it, which
    // centres them on the letters.
    double row = y;
    for (const AltitudeBand& band : altitude_bands) {
        row += legend_row;
        d.line(columns[0], row - 4, columns[0] + 24, row - 4, band.colour, 4);
        d.text(columns[0] + 32, row, band.words);
    }
    row += legend_row;
    d.circle(columns[0] + 12, row - 4, 3, "#fff", "#111", 1);
    // The interval is worked out again from the same last time that draw_route uses, so the words
    // agree with the marks on the route.
    d.text(columns[0] + 32, row, "every " + interval_words(mark_interval(map.route.back().time)));
    row += legend_row;
    d.circle(columns[0] + 12, row - 4, 5, "#fff", "#111", 2);
    d.text(columns[0] + 32, row, "start");
    // rows keeps the lowest line reached by the columns so far, as the key below must clear the
    // longest of them.
    double rows = row;

    row = y;
    // Moves down a line, then draws the sample and its words. The samples come from the same
    // Drawing methods as the map's marks; the unit is 1 here, so they have the same size in
    // pixels. row is captured by reference, and resetting it to y starts a new column.
    const auto entry = [&](double column, auto&& mark, const std::string& words) {
        row += legend_row;
        mark(column + 12, row - 4);
        d.text(column + 32, row, words);
    };
    entry(
        columns[1], [&](double x, double yy) { d.city_mark(x, yy, true); }, "primary target");
    entry(
        columns[1], [&](double x, double yy) { d.city_mark(x, yy, false); }, "alternate");
    entry(
        columns[1],
        [&](double x, double yy) {
            d.burst_mark(x, yy);
            d.city_mark(x, yy, false);
        },
        "city bombed");
    entry(
        columns[1], [&](double x, double yy) { d.complex_mark(x, yy, true); }, "defense complex");
    entry(
        columns[1], [&](double x, double yy) { d.complex_mark(x, yy, false); },
        "complex destroyed");
    entry(
        columns[1],
        [&](double x, double yy) {
            d.circle(x, yy, 8, complex_colour, complex_colour, 1,
                     " fill-opacity=\"0.08\" stroke-opacity=\"0.3\"");
        },
        "its 750 km reach");
    entry(
        columns[1], [&](double x, double yy) { d.home_mark(x, yy); }, "Thule, the landing");
    rows = std::max(rows, row);

    row = y;
    entry(
        columns[2], [&](double x, double yy) { d.line(x - 12, yy, x + 12, yy, sam_colour, 1.5); },
        "SAM from its complex");
    entry(
        columns[2],
        [&](double x, double yy) {
            d.line(x - 12, yy, x + 12, yy, mig_colour, 1.5, " stroke-dasharray=\"6 3\"");
        },
        "MIG from its complex");
    const ThreatFate fates[] = {ThreatFate::burst, ThreatFate::phoenix, ThreatFate::jammed,
                                ThreatFate::shaken_off, ThreatFate::in_flight};
    const char* fate_legend[] = {"burst at the X7", "destroyed by a Phoenix", "jammed by ECM",
                                 "shaken off by evasion", "still in flight"};
    // The two arrays are read side by side, so they must keep the same order and length as each
    // other and as this count.
    for (int i = 0; i < 5; ++i) {
        entry(
            columns[2], [&](double x, double yy) { d.fate_mark(x, yy, fates[i]); }, fate_legend[i]);
    }
    entry(
        columns[2], [&](double x, double yy) { d.drop_mark(x, yy); }, "bomb drop, 250 km reach");
    entry(
        columns[2],
        [&](double x, double yy) {
            d.circle(x, yy, 7, "#fff", "#d7301f", 2);
            d.cross(x, yy, "#d7301f", 9);
        },
        "crash, or destroyed");
    rows = std::max(rows, row);

    // The complexes go by their first two letters, as the game's commands name them.
    row = rows + legend_row + 8;
    d.text(columns[0], row, "Complexes:", 12, " font-weight=\"bold\"");
    for (int i = target_count + 1; i <= site_count; ++i) {
        const int n = i - target_count - 1;
        // Three names to a line, 168 px apart: the fifth complex has n = 4 and stands second on
        // the second line, at 14 + 84 + 168 = 266 px.
        if (n % 3 == 0 && n > 0) row += 16;
        const std::string& name = map.world.sites[i].name;
        d.text(columns[0] + 84 + (n % 3) * 168, row, name.substr(0, 2) + " " + name);
    }
    // Says that the map is incomplete when some threats were not kept. The extra line also makes
    // the picture taller.
    if (map.threats_left_out > 0) {
        row += legend_row;
        d.text(columns[0], row,
               std::to_string(map.threats_left_out) + " more threats were launched than drawn.");
    }
    d.out += "</g>\n";
    // Just below the last line. The caller uses it as the height of the whole picture, so anything
    // added to the legend has to move row.
    return int(std::ceil(row)) + 14;
}

}  // namespace

// The words written to the data-fate attribute. Scripts or styles that select threats by fate
// depend on this spelling. The return after the switch serves a value outside the enumeration.
std::string_view fate_name(ThreatFate fate) {
    switch (fate) {
        case ThreatFate::phoenix: return "phoenix";
        case ThreatFate::jammed: return "jammed";
        case ThreatFate::shaken_off: return "shaken_off";
        case ThreatFate::burst: return "burst";
        case ThreatFate::in_flight: return "in_flight";
    }
    return "in_flight";
}

// ended is tested first, because ending counts only once the mission is over. An end of the
// program, or a prompt, is no fate of the flight and gives "stopped".
std::string_view ending_name(const MissionMap& map) {
    if (!map.ended) return "in_flight";
    switch (map.ending) {
        case Outcome::returned_home: return "landed";
        case Outcome::crashed: return "crashed";
        case Outcome::destroyed: return "destroyed";
        case Outcome::out_of_fuel: return "out_of_fuel";
        case Outcome::program_over:
        case Outcome::prompt: break;
    }
    return "stopped";
}

// The map's route must not be empty. id is put unescaped before every id in the document, so it
// must be plain text fit for an XML id, and different for each map when several share a page.
std::string write_map_svg(const MissionMap& map, std::string_view id) {
    const Box box = map_extent(map);
    // The height follows from the box's shape, which map_extent holds between 1:2 and 2:1, so it
    // lies between half of map_width and twice it.
    const int map_height = int(std::lround(map_width * box.height() / box.width()));
    const std::string title = map_title(map);

    Drawing map_part;
    map_part.out.reserve(1 << 16);
    map_part.unit = box.width() / map_width;
    // From the bottom layer to the top: the sites, the route over them, then the threats, the drop
    // and the ending, and Thule last.
    draw_sites(map_part, map);
    draw_route(map_part, map);
    draw_threats(map_part, map);
    draw_drop_and_end(map_part, map);
    draw_thule(map_part, box);

    // A long title goes on two lines, the second from its "; ".
    std::vector<std::string> title_lines = {title};
    // The semicolon stays on the first line and the blank after it is dropped: "one; two" becomes
    // "one;" and "two". A long title without "; " stays on one line.
    if (const std::size_t cut = title.find("; "); title.size() > title_fits && cut != title.npos) {
        title_lines = {title.substr(0, cut + 1), title.substr(cut + 2)};
    }
    // The map begins at 44 px under a title of one line and at 66 px under one of two.
    const int map_top = title_line * int(title_lines.size()) + 22;

    Drawing bands;
    for (std::size_t i = 0; i < title_lines.size(); ++i) {
        bands.text(14, 28 + title_line * double(i), title_lines[i], 16, " font-weight=\"bold\"");
    }
    draw_north_and_scale(bands, box, map_top, map_height);
    // The legend starts at the map's lower edge, and its end is the height that the svg element
    // below needs.
    const int height = draw_legend(bands, map, map_top + map_height);

    // The mission's events as text, for readers who cannot see the drawing: the outer svg names
    // this desc in aria-describedby.
    std::string description;
    for (const std::string& line : map_event_lines(map)) description += line + "\n";

    const std::string ids(id);
    std::string svg;
    svg.reserve(map_part.out.size() + bands.out.size() + description.size() + 2048);
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
           std::to_string(map_width) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"0 0 " + std::to_string(map_width) + " " + std::to_string(height) +
           "\" role=\"img\" aria-labelledby=\"" + ids + "-title\" aria-describedby=\"" + ids +
           "-desc\">\n";
    svg += "<title id=\"" + ids + "-title\">" + escaped(title) + "</title>\n";
    svg += "<desc id=\"" + ids + "-desc\">" + escaped(description) + "</desc>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    // The inner svg fits the box in kilometres to the map's rectangle in pixels, and cuts off what
    // runs past it, such as the line home to a Thule outside the box. map_height is rounded to a
    // whole pixel, and preserveAspectRatio none stretches away that small difference instead of
    // leaving a strip.
    svg += "<svg id=\"" + ids + "-map\" x=\"0\" y=\"" + std::to_string(map_top) + "\" width=\"" +
           std::to_string(map_width) + "\" height=\"" + std::to_string(map_height) +
           "\" viewBox=\"" + number(box.left) + " " + number(box.top) + " " + number(box.width()) +
           " " + number(box.height()) + "\" preserveAspectRatio=\"none\">\n";
    svg += "<rect x=\"" + number(box.left) + "\" y=\"" + number(box.top) + "\" width=\"" +
           number(box.width()) + "\" height=\"" + number(box.height()) + "\" fill=\"#eef3f7\"/>\n";
    svg += map_part.out;
    svg += "</svg>\n";
    // Drawn after the map, so that the frame covers the cut edges. The half pixel centres the 1 px
    // stroke on a row of pixels and keeps it sharp.
    svg += "<rect x=\"0.5\" y=\"" + std::to_string(map_top) + ".5\" width=\"" +
           std::to_string(map_width - 1) + "\" height=\"" + std::to_string(map_height - 1) +
           "\" fill=\"none\" stroke=\"#111\" stroke-width=\"1\"/>\n";
    // After the map, because the north arrow and the scale bar lie over its corners.
    svg += bands.out;
    svg += "</svg>\n";
    return svg;
}

}  // namespace x7
