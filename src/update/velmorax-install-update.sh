#!/bin/bash
# Replaces an installed Velmorax folder with the one in a release package and
# starts the new program. The running program starts this script just before
# it quits.
#
#   velmorax-install-update-<id>.sh PACKAGE DESTINATION PID
#
#   PACKAGE      the downloaded and verified .tar.gz; it holds "Velmorax/"
#   DESTINATION  the install folder to replace (it carries the install marker)
#   PID          the program that started us: nothing is touched until it exited
#
# The new folder is unpacked beside the old one and swapped in by renaming.
# The old folder is removed only once the new one is in place, and is put
# back when the swap fails.
#
# Exit status: 0 installed; 3 the package holds no Velmorax program; 4 the old
# program did not exit; 5 the new folder could not be moved in (old one
# restored); any other: the failing command's (nothing was replaced).
set -euo pipefail

PACKAGE="$1"
DEST="$2"
OLD_PID="$3"
APP_DIR="Velmorax"
PROGRAM="velmorax"
MARKER="velmorax.install"
IDENTIFIER="com.velmorax.app"

# True while the old program runs. A process that exited but was not yet
# reaped by its parent counts as gone.
old_program_running() {
  kill -0 "$OLD_PID" 2>/dev/null || return 1
  local stat
  stat="$(cat "/proc/$OLD_PID/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [[ "${stat:0:1}" != "Z" ]]
}

# True for a folder whose marker names this program.
is_install() {
  [[ -d "$1" && -f "$1/$MARKER" ]] || return 1
  [[ "$(tr -d '[:space:]' < "$1/$MARKER")" == "$IDENTIFIER" ]]
}

for ((i = 0; i < 600; i++)); do
  old_program_running || break
  sleep 0.1
done
if old_program_running; then
  exit 4
fi

STAGE=""
cleanup() {
  local status=$?
  if [[ -n "$STAGE" ]]; then
    # Never leave the install folder missing while its old copy exists.
    if [[ -d "$STAGE/previous" && ! -e "$DEST" ]]; then
      mv -T "$STAGE/previous" "$DEST" || true
    fi
    if [[ ! -e "$STAGE/previous" ]]; then
      rm -rf "$STAGE" || true
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' HUP INT TERM

is_install "$DEST"

# Unpack beside the install, on the same file system, so the swap is a rename.
# The package gets a folder of its own inside the staging folder: nothing it
# holds can take the place of the old copy's name ("previous").
STAGE="$(mktemp -d "$(dirname "$DEST")/.$APP_DIR-update.XXXXXX")"
mkdir "$STAGE/package"
tar -xzf "$PACKAGE" -C "$STAGE/package" --no-same-owner
NEW="$STAGE/package/$APP_DIR"
if [[ -L "$NEW" ]] || ! is_install "$NEW" || [[ ! -f "$NEW/$PROGRAM" || ! -x "$NEW/$PROGRAM" ]]; then
  exit 3
fi

mv -T "$DEST" "$STAGE/previous"
if ! mv -T "$NEW" "$DEST"; then
  mv -T "$STAGE/previous" "$DEST"
  exit 5
fi

# The new program is in place: the old copy, the package and this script go.
rm -rf "$STAGE" || true
STAGE=""
rm -f "$PACKAGE" "$0" || true
rmdir "$(dirname "$PACKAGE")" 2>/dev/null || true

cd /
setsid "$DEST/$PROGRAM" </dev/null >/dev/null 2>&1 &
exit 0
