# A private CUPS scheduler for the lumetra-app tests: cupsd in the
# foreground on a free loopback port of the test's range (CUPS_PORT_RANGE,
# FIRST-LAST, from CTest), its configuration,
# spool, cache, state and logs in $WORK/cups, stopped by its process id on
# exit (with the app's server). Needs app_harness.sh sourced first.
CUPSD_PID=""

stop_cupsd() {
    [ -n "$CUPSD_PID" ] || return 0
    stop_pid "$CUPSD_PID"
    CUPSD_PID=""
}
trap 'stop_app; stop_cupsd' EXIT

# start_cupsd: sets CUPS_SERVER for lp, lpadmin, lpstat and cancel.
start_cupsd() {
    local dir="$WORK/cups"
    # Filters run as lp: every folder down to the scheduler's must let it through.
    chmod 755 "$WORK"
    mkdir -p "$dir"/{etc,spool,cache,state,log,tmp} && chmod 755 "$dir" && chmod 1777 "$dir/tmp"
    cat > "$dir/cups-files.conf" <<FILES
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FILES
    local port range="${CUPS_PORT_RANGE:-18900-18919}"
    for port in $(seq "${range%-*}" "${range#*-}"); do
        if ss -Hltn "sport = :$port" 2>/dev/null | grep -q .; then continue; fi
        cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
LogLevel debug
MaxJobTime 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
        cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/cupsd.out" 2>&1 &
        CUPSD_PID=$!
        export CUPS_SERVER="127.0.0.1:$port"
        for _ in $(seq 1 100); do
            kill -0 "$CUPSD_PID" 2>/dev/null || break
            lpstat -r 2>/dev/null | grep -q "is running" && return 0
            sleep 0.1
        done
        kill "$CUPSD_PID" 2>/dev/null; wait "$CUPSD_PID" 2>/dev/null; CUPSD_PID=""
    done
    echo "cupsd would not start on any port of $range" >&2
    cat "$dir/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
    return 1
}

# add_queue NAME URI: a driverless queue, as the desktop's printer settings add one.
add_queue() { lpadmin -p "$1" -E -v "$2" -m everywhere; }

# print_to QUEUE FILE [lp options...]: prints the CUPS job id.
print_to() {
    local queue="$1" file="$2"; shift 2
    lp -d "$queue" "$@" "$file" | sed -n "s/^request id is $queue-\([0-9]*\) .*/\1/p"
}

# cups_job_is QUEUE JOB STATE: the scheduler's job-state (completed, canceled, ...).
cups_job_is() { job_is "ipp://$CUPS_SERVER/printers/$1" "$2" "$3"; }
cups_job_state() {
    echo "$(job_value "ipp://$CUPS_SERVER/printers/$1" "$2" job-state):" \
        "$(job_value "ipp://$CUPS_SERVER/printers/$1" "$2" job-state-message)"
}
