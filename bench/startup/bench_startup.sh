#!/usr/bin/env bash
# Time from process start to the program's windows shown, against a minimal wx program that opens one empty
# window, under a virtual display with no server reachable; and a second start through scripts/run, which has
# nothing left to build, against the program started directly. The measurements take turns, RUNS rounds
# (default 9); the medians are printed side by side.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a "$0" "$@"; fi
bin=$(cd "$(dirname "$0")" && pwd)
root=@CMAKE_SOURCE_DIR@
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# No server answers: every request goes to a closed local port and is refused at once.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 HTTP_PROXY=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9
runs=${RUNS:-9}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() { (cd "$bin" && "$bin/time_to_window" "$@"); }
# One start first, so that every measured start finds warm file caches and an existing data folder.
(cd "$bin" && "$bin/time_to_window" "Ardelux 4" "$bin/Ardelux4" >/dev/null) || true
# The program's first window is its splash screen; the main window follows after the splash's 2 seconds.
for _ in $(seq "$runs"); do
  measure Minimal "$bin/minimal_wx_window" >>"$work/minimal"
  measure "*" "$bin/Ardelux4" >>"$work/first"
  measure "Ardelux 4" "$bin/Ardelux4" >>"$work/main"
  BUILD_DIR="$bin/.." measure "Ardelux 4" "$root/scripts/run" >>"$work/scripts_run"
done
minimal=$(median <"$work/minimal")
first=$(median <"$work/first")
main=$(median <"$work/main")
run=$(median <"$work/scripts_run")
echo "minimal wx program, its window shown:        $minimal ms"
echo "Ardelux4, first window (splash) shown:       $first ms"
echo "Ardelux4, main window shown (after splash):  $main ms"
echo "scripts/run, main window shown:              $run ms"
awk -v a="$first" -v b="$minimal" 'BEGIN { printf "first window / minimal program: %.2f (target at most 1.50)\n", a / b }'
awk -v a="$main" -v b="$minimal" 'BEGIN { printf "main window less the 2000 ms splash / minimal program: %.2f (target at most 1.20)\n", (a - 2000) / b }'
awk -v a="$run" -v b="$main" 'BEGIN { printf "scripts/run / program started directly, main window: %.2f (target at most 1.20)\n", a / b }'
