# Sourced by the X benchmarks (from the repository's top folder): a work folder, the Xvfb +
# openbox session of the end-to-end tests, and the list `pids` of the processes a benchmark
# starts; all of them go when the script exits (bench_session_start brings the session up).
# shellcheck shell=bash
# shellcheck source=tests/e2e/xsession.sh
source tests/e2e/xsession.sh
work=$(mktemp -d)
pids=()
bench_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  xsession_stop
  rm -rf "$work"
}
trap bench_cleanup EXIT
# xsession_start sets its own EXIT trap (xsession_stop), which would leave the benchmark's
# processes and work folder behind: the benchmark's trap, which stops the session too, is
# set again after it.
bench_session_start() {
  xsession_start || return $?
  trap bench_cleanup EXIT
}
