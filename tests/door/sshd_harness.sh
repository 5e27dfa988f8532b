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
# account, and the block both accounts share matches the loopback address, which both ports
# listen on; it names the program under test and a host folder in WORK. Run as root, as a
# host is: the players log in to an account of their own made for the run (removed at the
# end) with PAM on, as Debian's sshd_config has it, and guests to it without a key, as the
# guide's "Guests" has it (an empty password through PAM's keyboard-interactive). Run as
# another user, they log in as that user, with PAM off and no guests (DOOR_GUESTS is 0).
# The host key, the client key and the watchers' authorized_keys are made in WORK; nothing
# outside WORK is written but the account and sshd's privilege separation folder, /run/sshd,
# which sshd needs when run as root.
#
#   DOOR_PLAY_PORT DOOR_WATCH_PORT   the ports, on 127.0.0.1
#   DOOR_LIMITS_PORT DOOR_LIMITS      the play block again on a port of its own, its lobby
#                                     with the host's limits DOOR_LIMITS set low
#   DOOR_GAMES                        the host's folder (--host, --watch)
#   DOOR_KEY DOOR_USER                the client's key and the account to log in to
#   DOOR_GUESTS                       1 when a login without a key is a guest's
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
    DOOR_LIMITS_PORT=$(door_free_port)
    while [[ $DOOR_LIMITS_PORT == "$DOOR_PLAY_PORT" || $DOOR_LIMITS_PORT == "$DOOR_WATCH_PORT" ]]; do
        DOOR_LIMITS_PORT=$(door_free_port)
    done
    DOOR_GAMES=$work/games
    DOOR_KEY=$work/client_key
    DOOR_LIMITS="--idle-limit 4 --record-cap 16 --games-cap-mib 1"
    local pam=no guests=()
    DOOR_ACCOUNT=
    if [[ $(id -u) -eq 0 ]]; then
        install -d -m 0755 /run/sshd
        # A home that belongs to root and holds nothing, as the guide's accounts have.
        DOOR_ACCOUNT=x7door$$
        install -d -m 0755 "$work/home"
        useradd --no-create-home --home-dir "$work/home" --shell /bin/sh --user-group "$DOOR_ACCOUNT"
        passwd -d "$DOOR_ACCOUNT" > /dev/null
        DOOR_USER=$DOOR_ACCOUNT
        DOOR_GUESTS=1
        pam=yes
        guests=(-e "/^Match LocalPort $DOOR_PLAY_PORT\$/a\\
    KbdInteractiveAuthentication yes\\
    PermitEmptyPasswords yes\\
    AuthenticationMethods publickey keyboard-interactive")
    else
        DOOR_USER=$(id -un)
        DOOR_GUESTS=0
    fi
    chmod 0755 "$work"
    install -d -m 2750 -o "$DOOR_USER" "$DOOR_GAMES"
    ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$DOOR_KEY"
    cp "$DOOR_KEY.pub" "$work/authorized_keys"
    sed -e "s|^Match User play\$|Match LocalPort $DOOR_PLAY_PORT|" \
        -e "s|^Match User watch\$|Match LocalPort $DOOR_WATCH_PORT|" \
        -e "s|^Match User play,watch\$|Match LocalAddress 127.0.0.1|" \
        -e "s|/usr/games/x7bomber|$program|" \
        -e "s|/var/games/x7bomber|$DOOR_GAMES|" \
        "${guests[@]}" \
        "$door_here/doc/examples/x7bomber-sshd.conf" > "$work/x7bomber.conf"
    # The play block again for the limits port, with the host's limits set low.
    sed -n "/^Match LocalPort $DOOR_PLAY_PORT\$/,/^\$/p" "$work/x7bomber.conf" |
        sed -e "s|^Match LocalPort $DOOR_PLAY_PORT\$|Match LocalPort $DOOR_LIMITS_PORT|" \
            -e "s|--host $DOOR_GAMES;|--host $DOOR_GAMES $DOOR_LIMITS;|" > "$work/limits.conf"
    if ! grep -q -- "$DOOR_LIMITS" "$work/limits.conf"; then
        echo "door: the drop-in's play block has no '--host DIR;' to set limits on" >&2
        return 1
    fi
    cat "$work/limits.conf" >> "$work/x7bomber.conf"
    if grep -q '^Match User' "$work/x7bomber.conf"; then
        echo "door: the drop-in has a Match block the harness does not adapt" >&2
        return 1
    fi
    cat > "$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $DOOR_PLAY_PORT
Port $DOOR_WATCH_PORT
Port $DOOR_LIMITS_PORT
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM $pam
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
           (exec 3<> "/dev/tcp/127.0.0.1/$DOOR_WATCH_PORT") 2> /dev/null &&
           (exec 3<> "/dev/tcp/127.0.0.1/$DOOR_LIMITS_PORT") 2> /dev/null; then
            export DOOR_PLAY_PORT DOOR_WATCH_PORT DOOR_LIMITS_PORT DOOR_LIMITS DOOR_GAMES \
                DOOR_KEY DOOR_USER DOOR_GUESTS DOOR_SSHD_PID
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
    if [[ -n ${DOOR_SSHD_PID:-} ]]; then
        # The listener first, so that no connection is taken meanwhile, then the
        # connections' own processes, which outlive it: each hangs up its session, and the
        # game ends.
        local connections pid
        connections=$(ps -o pid= --ppid "$DOOR_SSHD_PID" || true)
        kill "$DOOR_SSHD_PID" 2> /dev/null || true
        for pid in $connections; do kill "$pid" 2> /dev/null || true; done
        wait "$DOOR_SSHD_PID" 2> /dev/null || true
        DOOR_SSHD_PID=
    fi
    if [[ -n ${DOOR_ACCOUNT:-} ]]; then
        # The account goes once its last process has (a game ends within a moment of its
        # hang-up), and with it its group.
        local tries
        for tries in $(seq 100); do
            [[ -n $(ps -o pid= -u "$DOOR_ACCOUNT" 2> /dev/null) ]] || break
            sleep 0.05
        done
        userdel "$DOOR_ACCOUNT" 2> /dev/null || true
        DOOR_ACCOUNT=
    fi
}
