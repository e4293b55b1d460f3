#!/usr/bin/env bash
# The sources follow .clang-format; lists the files that do not and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r f; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (clang-format -i $f)"
    bad=1
  fi
done < <(git ls-files '*.cpp' '*.h' '*.inl' ':!:fuzz/corpus/*')
exit $bad
