// The device of the web edition: the ANSI terminal on the host's terminal widget, which is
// raw by nature, so there is no terminal mode to set and no signal to handle. The C library
// of WebAssembly knows no time zones, so the local time of day is the UTC clock plus the
// offset that the host passes in the environment as X7_UTC_OFFSET_MINUTES (minutes east).
#pragma once

#include "devices/ansi_terminal.hpp"

namespace x7 {

class WasiDevice final : public AnsiTerminal {
public:
    WasiDevice(int in_fd, int out_fd);

    long hundredths_since_midnight() override;

private:
    long offset_hundredths_ = 0;  // local time minus UTC
};

}  // namespace x7
