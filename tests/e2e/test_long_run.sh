#!/usr/bin/env bash
# A one-minute version of bench/x11_long_run.sh: the mascot at TIME=50 must not grow in
# memory or in X resources. It takes over a minute, so it runs only when PAKILO_E2E_LONG=1.
# Usage: PAKILO=... PERCH_TARGET=... test_long_run.sh   (starts its own X session)
set -u
if [[ ${PAKILO_E2E_LONG:-0} != 1 ]]; then
    echo "SKIP: set PAKILO_E2E_LONG=1 to run the one-minute long run"
    exit 77
fi
LONG_RUN_INTERVAL=10 exec bash "$(dirname "$0")/../../bench/x11_long_run.sh" 1
