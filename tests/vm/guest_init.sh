#!/bin/sh
# /init of the test machine: runs the programs on the real kernel's ports and reports what it
# saw on the serial console as "@@ CASE KEY VALUE" lines, which the host-side test judges.
export PATH=/bin
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -p /out
echo "@@ machine kernel $(uname -r)"

report() { echo "@@ $*"; }

# A copy of a program with file capabilities, as an administrator's setcap gives it.
granted_copy() {  # SOURCE NAME CAP_NUMBER...
    source=$1 name=$2
    shift 2
    cp "$source" "/tmp/$name" && chmod 755 "/tmp/$name" && set_file_capability "/tmp/$name" "$@"
    report "$name" granted $?
}

# Waits, up to 20 s, until the command given holds.
wait_until() {  # COMMAND...
    tries=0
    until "$@"; do
        [ "$tries" -ge 200 ] && return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}

# Whether the process is under way: it has written to OUTPUT (a program draws only once it
# has given up its privilege) or, with no OUTPUT, it holds the port device open (the standard
# descriptors are in place before it opens that); or else it has ended.
under_way() {  # PID [OUTPUT]
    state=$(grep '^State:' "/proc/$1/status" 2>/dev/null) || return 0
    case $state in *zombie*) return 0 ;; esac
    if [ -n "$2" ]; then
        [ -s "$2" ]
        return
    fi
    for fd in "/proc/$1/fd/"*; do
        [ "$(readlink "$fd" 2>/dev/null)" = /dev/port ] && return 0
    done
    return 1
}

# What the process holds once under way, then how it ended.
watch_process() {  # CASE PID [OUTPUT]
    case_name=$1 pid=$2
    ( sleep 30; kill -9 "$pid" 2>/dev/null ) &
    watchdog=$!
    wait_until under_way "$pid" "$3"
    if [ -r "/proc/$pid/status" ]; then
        grep -E '^(Uid|Gid|Groups|CapEff|CapPrm):' "/proc/$pid/status" |
            while read -r line; do report "$case_name" status "$line"; done
        for fd in 0 1 2; do
            target=$(readlink "/proc/$pid/fd/$fd" 2>/dev/null)
            report "$case_name" fd "$fd" "${target:-closed}"
            if [ "$target" = /dev/port ]; then
                report "$case_name" fdpos "$fd" "$(grep '^pos:' "/proc/$pid/fdinfo/$fd")"
            fi
        done
    else
        report "$case_name" status gone
    fi
    : >"/tmp/$case_name.seen"
    wait "$pid"
    report "$case_name" exit $?
    kill "$watchdog" 2>/dev/null
}

# The bytes of the DMA page registers 0x81 to 0x8F: they keep what is written to them, so text
# sent to /dev/port from offset 0 would show here.
page_registers() {
    dd if=/dev/port bs=1 skip=129 count=15 2>/dev/null | od -An -tx1 | tr -s ' \n' ' '
}

report_output() {  # CASE FILE...
    case_name=$1
    shift
    for file in "$@"; do
        [ -f "$file" ] || continue
        report "$case_name" file "${file##*/}" "$(base64 "$file" | tr -d '\n')"
    done
}

# Standard input at its end (tcmon) or holding "797" and a carriage return and then staying
# open until the display is shown and the process has been looked at (adcview), standard output
# to a file.
run_tcmon() {  # CASE PROGRAM [PREFIX...]
    case_name=$1
    shift
    "$@" </dev/null >"/out/$case_name.out" 2>"/out/$case_name.err" &
    watch_process "$case_name" $! "/out/$case_name.out"
    report_output "$case_name" "/out/$case_name.out" "/out/$case_name.err"
}
run_adcview() {  # CASE PROGRAM [PREFIX...]
    case_name=$1
    shift
    mkfifo "/tmp/$case_name.in"
    ( printf '797\r'; wait_until grep -q "Digital input is" "/out/$case_name.out"
      wait_until [ -e "/tmp/$case_name.seen" ] ) \
        >"/tmp/$case_name.in" &
    "$@" <"/tmp/$case_name.in" >"/out/$case_name.out" 2>"/out/$case_name.err" &
    watch_process "$case_name" $! "/out/$case_name.out"
    report_output "$case_name" "/out/$case_name.out" "/out/$case_name.err"
}

# tcmon as its service runs it: the unit's command line (/etc/service_command, written by the
# host from tcmon.service), as the user tcmon with CAP_SYS_RAWIO its one ambient and bounding
# capability and no new privileges, as systemd starts it. Once rows are in the log, what the
# process holds; then SIGTERM, and how it ended.
run_service() {
    case_name=service
    state=/var/lib/tcmon
    mkdir -p "$state" && chown 999:999 "$state"
    # shellcheck disable=SC2046 # the unit's words, as systemd splits them
    /usr/bin/setpriv --reuid=999 --regid=999 --clear-groups --inh-caps=-all,+sys_rawio \
        --ambient-caps=-all,+sys_rawio --bounding-set=-all,+sys_rawio --no-new-privs \
        $(cat /etc/service_command) </dev/null >"/out/$case_name.out" 2>"/out/$case_name.err" &
    pid=$!
    ( sleep 120; kill -9 "$pid" 2>/dev/null ) &
    watchdog=$!
    # The header and two rows: two passes written (a pass with no board takes seconds here).
    tries=0
    until [ "$(wc -l <"$state/tcmon.csv" 2>/dev/null || echo 0)" -ge 3 ]; do
        [ "$tries" -ge 600 ] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ -r "/proc/$pid/status" ]; then
        grep -E '^(Uid|Gid|Groups|Cap[A-Za-z]+|NoNewPrivs):' "/proc/$pid/status" |
            while read -r line; do report "$case_name" status "$line"; done
        kill -TERM "$pid"
    else
        report "$case_name" status gone
    fi
    wait "$pid"
    report "$case_name" exit $?
    kill "$watchdog" 2>/dev/null
    report_output "$case_name" "$state/tcmon.csv" "$state/tcmon.prom" "/out/$case_name.out" \
        "/out/$case_name.err"
}

start_s=$(cut -d' ' -f1 /proc/uptime)
report machine start "$start_s"

granted_copy /bin/tcmon tcmon-rawio 17
granted_copy /bin/adcview adcview-rawio 17
granted_copy /bin/tcmon tcmon-devport 17 1

# Independent runs side by side: no board answers, so every reading waits out its bound.
run_tcmon tcmon_ports_root /bin/tcmon --board=ports &
run_tcmon tcmon_devport_root /bin/tcmon --board=devport &
run_adcview adcview_ports_root /bin/adcview --board=ports &
run_tcmon tcmon_ports_user run_as 1000 1000 /tmp/tcmon-rawio --board=ports &
run_tcmon tcmon_devport_user run_as 1000 1000 /tmp/tcmon-devport --board=devport &
run_adcview adcview_ports_user run_as 1000 1000 /tmp/adcview-rawio --board=ports &
run_tcmon tcmon_ports_user_ungranted run_as 1000 1000 /bin/tcmon --board=ports &
run_tcmon probe_ports port_fault_probe ports &
run_tcmon probe_devport port_fault_probe devport &
( run_tcmon probe_alarm_command port_fault_probe ports alarm-command /bin/alarm_command_probe \
      /out/alarm_report ok
  report_output probe_alarm_command /out/alarm_report ) &
run_service &
wait
report machine parallel_done "$(cut -d' ' -f1 /proc/uptime)"

# The page-register check can see a write: one byte written to port 0x81 reads back, and the
# register gets its byte back.
original=$(dd if=/dev/port bs=1 skip=129 count=1 2>/dev/null)
printf 'T' | dd of=/dev/port bs=1 seek=129 2>/dev/null
report control pages_written "$(page_registers)"
printf '%s' "$original" | dd of=/dev/port bs=1 seek=129 2>/dev/null
[ -n "$original" ] || printf '\000' | dd of=/dev/port bs=1 seek=129 2>/dev/null
report control pages_restored "$(page_registers)"

# One standard descriptor closed at a time, on /dev/port, last, and standard output last of
# all: should text reach the ports (0 and up: interrupt controller, timer, keyboard controller)
# it may upset the machine.
for fd in 0 2 1; do
    case_name=closed_fd$fd
    report "$case_name" pages_before "$(page_registers)"
    case $fd in
        0) /bin/tcmon --board=devport <&- >"/out/$case_name.out" 2>"/out/$case_name.err" & ;;
        1) /bin/tcmon --board=devport </dev/null >&- 2>"/out/$case_name.err" & ;;
        2) /bin/tcmon --board=devport </dev/null >"/out/$case_name.out" 2>&- & ;;
    esac
    watch_process "$case_name" $! "$([ $fd = 1 ] || echo "/out/$case_name.out")"
    report "$case_name" pages_after "$(page_registers)"
    report_output "$case_name" "/out/$case_name.out" "/out/$case_name.err"
done

# The kernel's comedi framework with its simulated board: comedi_test configures /dev/comedi0
# itself with eight analogue inputs and no digital input. Its sawtooth (amplitude and period)
# feeds only streamed acquisitions; a read instruction gives back what its analogue outputs
# were given, so these are set to known samples first (of 65535 over -5..+5 V).
if [ -f /lib/comedi/comedi.ko ]; then
    insmod /lib/comedi/comedi.ko
    insmod /lib/comedi/comedi_test.ko amplitude=2000000 period=100000
    wait_until [ -c /dev/comedi0 ]
    report comedi device "$(ls -l /dev/comedi0 2>&1)"
    comedi_output /dev/comedi0 1 32768 39321 22938 55033 32768 32768 32768 32768
    report comedi outputs_set $?
    mkdir -p /dev/pts
    mount -t devpts devpts /dev/pts
    export TERM=linux
    run_adcview adcview_comedi_root /bin/adcview --address=797 --board=comedi &
    run_tcmon tcmon_comedi_root /bin/tcmon --board=comedi &
    on_terminal /out/tcmon_comedi_terminal.tty "comedi0 has 8 analogue inputs" q \
        /bin/tcmon --board=comedi </dev/null >/dev/null 2>&1
    report tcmon_comedi_terminal exit $?
    report_output tcmon_comedi_terminal /out/tcmon_comedi_terminal.tty
    on_terminal /out/adcview_comedi_terminal.tty "comedi0 has no digital input" "$(printf '\033')" \
        /bin/adcview --address=797 --board=comedi </dev/null >/dev/null 2>&1
    report adcview_comedi_terminal exit $?
    report_output adcview_comedi_terminal /out/adcview_comedi_terminal.tty
    wait
    # Counted runs: every pass has module 1's failed readings, so both end with status 3; the
    # headless one says the board's notice once on standard error.
    run_tcmon tcmon_comedi_count /bin/tcmon --board=comedi --count=2 &
    run_tcmon tcmon_comedi_headless /bin/tcmon --board=comedi --headless --count=2 --output=csv &
    wait
    # A group given the device, as a udev rule's GROUP= and MODE="0660" do: no root and no
    # capability needed; another user is refused.
    chgrp 1000 /dev/comedi0 && chmod 0660 /dev/comedi0
    run_tcmon tcmon_comedi_group run_as 1000 1000 /bin/tcmon --board=comedi
    run_tcmon tcmon_comedi_other run_as 1001 1001 /bin/tcmon --board=comedi
    run_tcmon tcmon_comedi_missing /bin/tcmon --board=comedi:/dev/comedi5
    if [ -x /bin/comedi_bench ]; then
        comedi_bench 2>&1 | while read -r line; do report comedi_bench line "$line"; done
    fi
fi

# A user whose copy of tcmon may open any file (cap_dac_override, as tcmon-devport has) names a
# root-only FIFO in a root-only folder as the comedi device: refused unopened, in the words a
# path that is not there gets.
mkdir -m 700 /tmp/rootonly && mkfifo -m 600 /tmp/rootonly/fifo
run_tcmon comedi_fifo_user run_as 1000 1000 /tmp/tcmon-devport --board=comedi:/tmp/rootonly/fifo
run_tcmon comedi_absent_user run_as 1000 1000 /tmp/tcmon-devport \
    --board=comedi:/tmp/rootonly/absent

# Two converters behind the kernel's IIO framework: i2c-stub gives two chips on a bus of its
# own, each holding the words written to it, and ti-ads1015 drives them as ads1015s.
if [ -f /lib/iio/ti-ads1015.ko ]; then
    insmod /lib/iio/i2c-stub.ko chip_addr=0x48,0x49
    report iio stub $?
    for module in i2c-dev industrialio kfifo_buf industrialio-triggered-buffer ti-ads1015; do
        insmod "/lib/iio/$module.ko" || report iio insmod_failed "$module"
    done
    bus=
    for adapter in /sys/bus/i2c/devices/i2c-*; do
        [ "$(cat "$adapter/name")" = "SMBus stub driver" ] && bus=${adapter##*/}
    done
    report iio bus "$bus"
    echo ads1015 0x48 >"/sys/bus/i2c/devices/$bus/new_device"
    wait_until [ -e /sys/bus/iio/devices/iio:device0/in_voltage3_raw ]
    echo ads1015 0x49 >"/sys/bus/i2c/devices/$bus/new_device"
    wait_until [ -e /sys/bus/iio/devices/iio:device1/in_voltage3_raw ]
    wait_until [ -c "/dev/$bus" ]
    # Conversion results, as the chips' register 0 holds them: 0x1230 (its 12 bits 0x123, 291)
    # and 0xF000 (-256), written as SMBus words, which the driver reads byte-swapped.
    smbus_write_word "/dev/$bus" 0x48 0 0x3012
    report iio written_0x48 $?
    smbus_write_word "/dev/$bus" 0x49 0 0x00F0
    report iio written_0x49 $?
    # Each input of the first chip at a gain of its own: 1, 3, 0.5 and 0.125 mV a step.
    device0=/sys/bus/iio/devices/iio:device0
    n=0
    for scale in 1 3 0.5 0.125; do
        echo "$scale" >"$device0/in_voltage${n}_scale"
        report iio "input$n" "$(cat "$device0/in_voltage${n}_raw") $(cat "$device0/in_voltage${n}_scale")"
        n=$((n + 1))
    done
    report iio names "$(cat /sys/bus/iio/devices/iio:device*/name | tr '\n' ' ')"
    run_adcview adcview_iio_root /bin/adcview --address=797 --board=iio:ads1015@0+ads1015@1 &
    run_adcview adcview_iio_second /bin/adcview --address=797 --board=iio:ads1015@1 &
    run_tcmon tcmon_iio_root /bin/tcmon --board=iio:ads1015@0+ads1015@1 &
    wait
    # On a terminal: row 25 says what the devices have.
    mkdir -p /dev/pts
    mountpoint -q /dev/pts || mount -t devpts devpts /dev/pts
    TERM=linux on_terminal /out/tcmon_iio_terminal.tty \
        "iio:device0+iio:device1 have 8 analogue inputs" q \
        /bin/tcmon --board=iio:ads1015@0+ads1015@1 </dev/null >/dev/null 2>&1
    report tcmon_iio_terminal exit $?
    report_output tcmon_iio_terminal /out/tcmon_iio_terminal.tty
    TERM=linux on_terminal /out/adcview_iio_terminal.tty "iio:device0 has no digital input" \
        "$(printf '\033')" /bin/adcview --address=797 --board=iio:iio:device0 \
        </dev/null >/dev/null 2>&1
    report adcview_iio_terminal exit $?
    report_output adcview_iio_terminal /out/adcview_iio_terminal.tty
    run_tcmon tcmon_iio_count /bin/tcmon --board=iio:iio:device0+iio:device1 --count=2 \
        --headless --output=csv
    run_tcmon tcmon_iio_missing /bin/tcmon --board=iio:ads1115
    run_tcmon adcview_iio_ambiguous /bin/adcview --address=797 --board=iio:ads1015
    # One pass's time: five passes more than one, at the machine's (emulated) speed.
    for passes in 1 6; do
        started=$(cut -d' ' -f1 /proc/uptime)
        /bin/tcmon --board=iio:ads1015@0+ads1015@1 --count=$passes --headless --output=csv \
            </dev/null >/dev/null 2>&1
        report iio "passes_$passes" "$started $(cut -d' ' -f1 /proc/uptime)"
    done
    # The second chip goes away during a run: its inputs fail, the first chip's still read.
    case_name=tcmon_iio_vanish
    /bin/tcmon --board=iio:iio:device0+iio:device1 --headless --output=csv </dev/null \
        >"/out/$case_name.out" 2>"/out/$case_name.err" &
    pid=$!
    ( sleep 120; kill -9 "$pid" 2>/dev/null ) &
    watchdog=$!
    wait_until sh -c "[ \$(wc -l <'/out/$case_name.out') -ge 3 ]"
    echo 0x49 >"/sys/bus/i2c/devices/$bus/delete_device"
    report "$case_name" deleted $?
    rows=$(wc -l <"/out/$case_name.out")
    wait_until sh -c "[ \$(wc -l <'/out/$case_name.out') -ge $((rows + 2)) ]"
    kill -TERM "$pid"
    wait "$pid"
    report "$case_name" exit $?
    report "$case_name" rows_before "$rows"
    kill "$watchdog" 2>/dev/null
    report_output "$case_name" "/out/$case_name.out" "/out/$case_name.err"
    if [ -x /bin/iio_bench ]; then
        IIO_DEVICE=iio:device0 iio_bench 2>&1 | while read -r line; do
            report iio_bench line "$line"
        done
    fi
fi

report machine end "$(cut -d' ' -f1 /proc/uptime)"
sync
poweroff -f
