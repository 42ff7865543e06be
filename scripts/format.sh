#!/usr/bin/env bash
# The repository's one C and C++ style is .clang-format at its root.
#   scripts/format.sh          checks every C/C++ file git knows; lists those
#                              that differ and fails when any does
#   scripts/format.sh --fix    formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format: clang-format is missing (Debian: apt-get install clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "format: $f differs from .clang-format (scripts/format.sh --fix)" >&2
    bad=1
  fi
done
exit $bad
