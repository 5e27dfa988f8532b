#!/bin/sh
# Links x7bomber again from the object files beside this script, fully static, with the C
# library that the compiler finds. LDFLAGS="-L DIR" takes the library in DIR instead, and
# CXX names another compiler. Writes x7bomber here.
set -e
cd "$(dirname "$0")"
# shellcheck disable=SC2086  # LDFLAGS may hold several options
"${CXX:-g++}" -static $LDFLAGS -o x7bomber main.o command_line.o \
    libx7commands.a libx7devices.a libx7sim.a libx7game.a libx7console.a
