#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Usage: tools/install-deps.sh [SET]...   (a set adds the packages one make target needs)
# apt-get's and dpkg's own output goes to a log file; one line per step is shown.
set -euo pipefail

# xvfb and xdotool let the end-to-end test drive the real program on an X display.
packages=(cmake g++ make pkg-config libgtest-dev qt6-base-dev libgl-dev xvfb xauth xdotool)
packages+=(openbox) # the window manager the end-to-end test places and focuses windows with

for set in "$@"; do
  case "$set" in
    # make package: dpkg-shlibdeps (with file) finds the package's dependencies;
    # the validators check the desktop entry and the AppStream metadata.
    package) packages+=(dpkg-dev file desktop-file-utils appstream) ;;
    # make fuzz: clang with its libFuzzer and sanitizer runtimes; make test never needs them.
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: no package set named '$set'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Says what is missing and how root installs it, then stops.
need_root() {
  echo "Kinscroll needs ${#missing[@]} Debian packages that are not installed: ${missing[*]}." >&2
  echo "Installing them needs root, and $1. As root, run:" >&2
  echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  echo "then run make again." >&2
  exit 1
}

# sudo resets the environment, so the frontend is passed on its command line:
# a package that asks a question must not stop the build at a prompt.
as_root=(env)
how="as root"
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || need_root "sudo is not installed here"
  if ! sudo -n true 2>/dev/null; then
    [ -t 0 ] || need_root "sudo may not be used here without a password"
    echo "Installing needs root: sudo asks for your password."
    sudo -v || need_root "sudo may not be used here by $(id -un)"
  fi
  as_root=(sudo)
  how="through sudo"
fi
apt=("${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get -o Dpkg::Use-Pty=0)

log=${DEPS_LOG:-$(dirname "$0")/../build/install-deps.log}
mkdir -p "$(dirname "$log")"
log=$(cd "$(dirname "$log")" && pwd)/$(basename "$log")

# Runs one step with its output in the log; on failure shows the log's end.
step() {
  echo "== $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "Failed: $*; the end of $log:" >&2
    tail -n 15 "$log" >&2
    exit 1
  fi
}

: >"$log"
echo "Updating the package lists $how (log: $log)"
step "${apt[@]}" update
plan=$(apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null | grep -c '^Inst ' || true)
download=$(apt-get install --print-uris -qq --no-install-recommends "${missing[@]}" 2>/dev/null \
  | awk '{ sum += $3 } END { printf "%.1f MB", sum / 1e6 }')
echo "Installing ${missing[*]}: $plan packages with what they need, $download to download"
start=$SECONDS
step "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used.*/\1/p' "$log" | tail -n 1)
echo "Installed $plan packages${disk:+ ($disk on disk)} in $((SECONDS - start)) s; the full output is in $log"
