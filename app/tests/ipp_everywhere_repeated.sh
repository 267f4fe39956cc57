#!/bin/bash
# ipp-everywhere.test again and again under load: two rounds of three suites
# at once, each against a server of its own, while four processes keep the
# processor busy. A server that dies (a job cancelled while pending that is
# still started, a race the load widens) fails its suite.
SUITE="$(dirname "$0")/ipp_everywhere.sh"; APP="$1"; SKIPS="$2"; PHOTO="$3"
range="${APP_PORT_RANGE:-18780-18799}"; first="${range%-*}"
LOAD=()
for _ in 1 2 3 4; do timeout 600 sh -c 'while :; do :; done' & LOAD+=($!); done
trap 'kill "${LOAD[@]}" 2>/dev/null' EXIT
for round in 1 2; do
    RUNS=()
    for k in 0 1 2; do
        APP_PORT_RANGE="$((first + 6 * k))-$((first + 6 * k + 5))" "$SUITE" "$APP" "$SKIPS" "$PHOTO" \
            > "/tmp/ipp-repeated-$$-$k.out" 2>&1 & RUNS+=($!)
    done
    for k in 0 1 2; do
        wait "${RUNS[$k]}" || { cat "/tmp/ipp-repeated-$$-$k.out"; rm -f /tmp/ipp-repeated-$$-*.out; echo "FAIL: round $round, suite $k"; exit 1; }
        echo "round $round, suite $k: $(grep '^passed' "/tmp/ipp-repeated-$$-$k.out")"
    done
done
rm -f /tmp/ipp-repeated-$$-*.out
