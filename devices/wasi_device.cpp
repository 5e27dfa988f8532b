#include "devices/wasi_device.hpp"

#include <cstdlib>

#include "console/device.hpp"
#include "devices/posix_io.hpp"

namespace x7 {

namespace {

// Minutes east of UTC from the environment; 0 when missing or not a whole number within
// a day.
long utc_offset_minutes() {
    const char* text = std::getenv("X7_UTC_OFFSET_MINUTES");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long minutes = std::strtol(text, &end, 10);
    if (*end != '\0' || minutes <= -1440 || minutes >= 1440) return 0;
    return minutes;
}

}  // namespace

WasiDevice::WasiDevice(int in_fd, int out_fd)
    : AnsiTerminal(in_fd, out_fd), offset_hundredths_(utc_offset_minutes() * 60 * 100) {}

long WasiDevice::hundredths_since_midnight() {
    const long utc = posix_io::utc_hundredths_since_midnight();
    return ((utc + offset_hundredths_) % hundredths_per_day + hundredths_per_day) %
           hundredths_per_day;
}

}  // namespace x7
