# Debian's sshd on loopback ports of its own, serving the game as the shipped drop-in does,
# for .ci/door and bench/door_bench. Sourced (bash):
#
#   source tests/door/sshd_harness.sh
#   door_start WORK X7BOMBER    starts sshd; sets the DOOR_* variables below
#   door_ssh ARGS... &          the ssh client as a player, in the background (it execs):
#                                 door_ssh -p "$DOOR_PLAY_PORT" -tt < keys > screen &
#   door_stop                   stops sshd and every session it serves (also on exit)
#
# The drop-in is doc/examples/x7bomber-sshd.conf, adapted: its blocks match the two ports
# (the play port and the watch port) instead of the two accounts, since a test has one
# user, and the block both accounts share matches the loopback address, which both ports
# listen on; it names the program under test and a games folder in WORK. The host key, the
# client key and authorized_keys are made in WORK; nothing outside WORK is written but
# sshd's privilege separation folder, /run/sshd, which sshd needs when run as root.
#
#   DOOR_PLAY_PORT DOOR_WATCH_PORT   the ports, on 127.0.0.1
#   DOOR_GAMES                        the games folder (--record-dir, --watch)
#   DOOR_KEY DOOR_USER                the client's key and the user to log in as
#   DOOR_SSHD_PID                     the listening sshd

door_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A free TCP port on 127.0.0.1 (one the kernel has just handed out and released).
door_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

door_start() {
    local work=${1:?door_start WORK X7BOMBER} program
    program=$(realpath "${2:?door_start WORK X7BOMBER}")
    DOOR_PLAY_PORT=$(door_free_port)
    DOOR_WATCH_PORT=$(door_free_port)
    while [[ $DOOR_WATCH_PORT == "$DOOR_PLAY_PORT" ]]; do DOOR_WATCH_PORT=$(door_free_port); done
    DOOR_GAMES=$work/games
    DOOR_KEY=$work/client_key
    DOOR_USER=$(id -un)
    mkdir -p "$DOOR_GAMES"
    [[ $(id -u) -ne 0 ]] || install -d -m 0755 /run/sshd
    ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$DOOR_KEY"
    cp "$DOOR_KEY.pub" "$work/authorized_keys"
    sed -e "s|^Match User play\$|Match LocalPort $DOOR_PLAY_PORT|" \
        -e "s|^Match User watch\$|Match LocalPort $DOOR_WATCH_PORT|" \
        -e "s|^Match User play,watch\$|Match LocalAddress 127.0.0.1|" \
        -e "s|/usr/games/x7bomber|$program|" \
        -e "s|/var/games/x7bomber|$DOOR_GAMES|" \
        "$door_here/doc/examples/x7bomber-sshd.conf" > "$work/x7bomber.conf"
    if grep -q '^Match User' "$work/x7bomber.conf"; then
        echo "door: the drop-in has a Match block the harness does not adapt" >&2
        return 1
    fi
    cat > "$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $DOOR_PLAY_PORT
Port $DOOR_WATCH_PORT
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM no
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
MaxStartups 1000
MaxSessions 10
LogLevel ERROR
Subsystem sftp internal-sftp
Include $work/x7bomber.conf
CONFIG
    /usr/sbin/sshd -t -f "$work/sshd_config"
    /usr/sbin/sshd -D -e -f "$work/sshd_config" 2> "$work/sshd.log" &
    DOOR_SSHD_PID=$!
    DOOR_WORK=$work
    trap door_stop EXIT
    local tries
    for tries in $(seq 100); do
        if (exec 3<> "/dev/tcp/127.0.0.1/$DOOR_PLAY_PORT") 2> /dev/null &&
           (exec 3<> "/dev/tcp/127.0.0.1/$DOOR_WATCH_PORT") 2> /dev/null; then
            export DOOR_PLAY_PORT DOOR_WATCH_PORT DOOR_GAMES DOOR_KEY DOOR_USER DOOR_SSHD_PID
            return 0
        fi
        kill -0 "$DOOR_SSHD_PID" 2> /dev/null || break
        sleep 0.05
    done
    echo "door: sshd did not start:" >&2
    cat "$work/sshd.log" >&2
    return 1
}

# The client's own process (exec), so that `door_ssh ... &` leaves its PID in $!.
door_ssh() {
    exec ssh -F /dev/null -i "$DOOR_KEY" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
        -o BatchMode=yes -o LogLevel=ERROR "$@" "$DOOR_USER@127.0.0.1"
}

door_stop() {
    [[ -n ${DOOR_SSHD_PID:-} ]] || return 0
    # The listener first, so that no connection is taken meanwhile, then the connections'
    # own processes, which outlive it: each hangs up its session, and the game ends.
    local connections pid
    connections=$(ps -o pid= --ppid "$DOOR_SSHD_PID" || true)
    kill "$DOOR_SSHD_PID" 2> /dev/null || true
    for pid in $connections; do kill "$pid" 2> /dev/null || true; done
    wait "$DOOR_SSHD_PID" 2> /dev/null || true
    DOOR_SSHD_PID=
}
