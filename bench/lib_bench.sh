# Sourced by the X benchmarks (from the repository's top folder): a work folder, the Xvfb +
# openbox session of the end-to-end tests, and the list `pids` of the processes a benchmark
# starts; all of them go when the script exits.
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
