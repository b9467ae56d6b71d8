#!/bin/sh
# Inside the test machine booted with systemd as PID 1 (tcmon-check.service): installs the
# package, starts the service the way an administrator does, and reports what systemd and the
# process show as "@@ CASE KEY VALUE" lines on the serial console. The machine powers off when
# this ends, or after 200 s.
say() { echo "@@ $*"; }

# Waits, up to 60 s, until the command given holds.
wait_until() {  # COMMAND...
    tries=0
    until "$@"; do
        [ "$tries" -ge 600 ] && return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}
log=/var/lib/tcmon/tcmon.csv
# The log has count lines, or the service has ended and never will.
rows_at_least() {  # COUNT
    [ "$(wc -l <"$log" 2>/dev/null || echo 0)" -ge "$1" ] || ! systemctl -q is-active tcmon
}
show() {  # CASE PROPERTY...
    case_name=$1
    shift
    for property in "$@"; do
        say "$case_name" show "$property=$(systemctl show -P "$property" tcmon.service)"
    done
}
process() {  # CASE PID
    grep -E '^(Uid|Gid|Groups|Cap[A-Za-z]+|NoNewPrivs|Seccomp):' "/proc/$2/status" |
        while read -r line; do say "$1" status "$line"; done
}

say boot systemd "$(systemctl --version | head -n1)"
say boot uptime "$(cut -d' ' -f1 /proc/uptime)"

# The package as a lab installs it: the service is neither enabled nor started.
dpkg -i /root/tcmon.deb >/root/dpkg.log 2>&1
say install exit $?
sed 's/^/@@ install dpkg /' /root/dpkg.log
say install user "$(getent passwd tcmon)"
say install enabled "$(systemctl is-enabled tcmon.service 2>&1)"
say install active "$(systemctl is-active tcmon.service 2>&1)"

# Started for real: systemctl start returns once systemd has READY=1 (Type=notify).
systemctl start tcmon.service
say start exit $?
show start ActiveState SubState
wait_until rows_at_least 3
show running ActiveState SubState StatusText WatchdogUSec WatchdogTimestampMonotonic NRestarts
pid=$(systemctl show -P MainPID tcmon.service)
say running pid "$pid"
process running "$pid"
systemctl stop tcmon.service
say stop exit $?
show stop ActiveState Result NRestarts
journalctl -q -b -u tcmon.service -o cat -p warning..warning | sed 's/^/@@ journal warning /'
journalctl -q -b -u tcmon.service -o cat -p info..info | sed 's/^/@@ journal info /'
say log rows "$(($(wc -l <"$log") - 1))"
say log last "$(tail -n1 "$log")"

# A pass that hangs: the process stopped, the watchdog (shortened here) fires, systemd restarts
# the service.
mkdir -p /run/systemd/system/tcmon.service.d
printf '[Service]\nWatchdogSec=3s\nTimeoutAbortSec=5s\nRestartSec=1s\n' \
    >/run/systemd/system/tcmon.service.d/watchdog.conf
systemctl daemon-reload
systemctl start tcmon.service
pid=$(systemctl show -P MainPID tcmon.service)
if [ "$pid" -gt 0 ]; then  # 0 (no process): kill would stop this script's own group
    kill -STOP "$pid"
    say hang stopped "$pid"
    restarted() { [ "$(systemctl show -P NRestarts tcmon.service)" -ge 1 ]; }
    wait_until restarted && wait_until systemctl -q is-active tcmon.service
fi
show hang ActiveState NRestarts
say hang new_pid "$(systemctl show -P MainPID tcmon.service)"
journalctl -q -b -u tcmon.service -o cat | grep -i watchdog | sed 's/^/@@ hang journal /'
systemctl stop tcmon.service
rm -r /run/systemd/system/tcmon.service.d
systemctl daemon-reload

# A set-up with a long pass interval under a short watchdog: the wait tells the watchdog the
# run is alive, and the service lives on its one pass. Then systemctl reload with a new
# thermocouple name: systemd 252's reload returns once kill has run, so the effect is waited for.
prom=/var/lib/tcmon/tcmon.prom
cat >/etc/tcmon/tcmon.toml <<'SETUP'
headless = true
log = "/var/lib/tcmon/tcmon.csv"
metrics = "/var/lib/tcmon/tcmon.prom"
interval_s = 300
[thermocouple."0.1"]
name = "before reload"
SETUP
mkdir -p /run/systemd/system/tcmon.service.d
printf '[Service]\nWatchdogSec=3s\n' >/run/systemd/system/tcmon.service.d/watchdog.conf
systemctl daemon-reload
systemctl start tcmon.service
named() { grep -q "name=\"$1\"" "$prom" 2>/dev/null; }
wait_until named "before reload"
rows_before=$(wc -l <"$log")
# Three watchdog periods with no pass: a service pinged only once a pass would be killed.
sleep 10
show interval ActiveState NRestarts WatchdogUSec
say interval new_rows "$(($(wc -l <"$log") - rows_before))"
say interval metrics "$(grep '^tcmon_interval_seconds' "$prom")"
sed -i 's/before reload/after reload/' /etc/tcmon/tcmon.toml
systemctl reload tcmon.service
say reload exit $?
wait_until named "after reload"
say reload info "$(grep '^tcmon_thermocouple_info.*tc="1"' "$prom" | grep 'module="0"')"
show reload ActiveState NRestarts StatusText
journalctl -q -b -u tcmon.service -o cat | grep 'set-up' | sed 's/^/@@ reload journal /'
systemctl stop tcmon.service
rm -r /run/systemd/system/tcmon.service.d
systemctl daemon-reload

# An alarm command under the service's sandbox: a thermocouple of the simulated board above
# its limit, the command (the project's probe, installed by the host in /usr/local/bin)
# writing what it was given into the state folder and then hanging, so that the stop shows it
# is not held up by a command.
cat >/etc/tcmon/alarm.toml <<'END'
headless = true
log = "/var/lib/tcmon/alarm.csv"
alarm_command = ["/usr/local/bin/tcmon-alarm-probe", "/var/lib/tcmon/alarm-report", "hang"]
[thermocouple."1.3"]
name = "furnace zone 1"
high_c = 20.0
END
mkdir -p /run/systemd/system/tcmon.service.d
printf '[Service]\nExecStart=\nExecStart=/usr/bin/tcmon --headless --board=sim:3=55032,19=55032 --config=/etc/tcmon/alarm.toml\n' \
    >/run/systemd/system/tcmon.service.d/alarm.conf
systemctl daemon-reload
systemctl start tcmon.service
say alarm start_exit $?
wait_until [ -e /var/lib/tcmon/alarm-report ]
sed 's/^/@@ alarm report /' /var/lib/tcmon/alarm-report 2>/dev/null
stop_started=$(cut -d' ' -f1 /proc/uptime)
systemctl stop tcmon.service
say alarm stop_exit $?
say alarm stop_s "$(echo "$(cut -d' ' -f1 /proc/uptime) $stop_started" | awk '{print $1 - $2}')"
show alarm Result
journalctl -q -b -u tcmon.service -o cat | grep 'alarm command' | sed 's/^/@@ alarm journal /'
rm -r /run/systemd/system/tcmon.service.d
systemctl daemon-reload

say machine end "$(cut -d' ' -f1 /proc/uptime)"
sync
