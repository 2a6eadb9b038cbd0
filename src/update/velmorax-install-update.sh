#!/bin/bash
# Replaces an installed Velmorax folder with the one in a release package and
# starts the new program. The running program starts this script just before
# it quits.
#
#   velmorax-install-update-<id>.sh PACKAGE DESTINATION PID [REASON_FILE]
#
#   PACKAGE      the downloaded and verified .tar.gz; it holds "Velmorax/"
#   DESTINATION  the install folder to replace (it carries the install marker)
#   PID          the program that started us: nothing is touched until it exited
#   REASON_FILE  where a failed install leaves its reason, for the program
#                started again to show once
#
# The new folder is unpacked beside the old one and swapped in by exchanging
# the two names in one step (velmorax-exchange-folders, from the package), so
# the install path never stands empty. Where the file system cannot exchange,
# or the package has no such helper, the old folder is renamed aside and the
# new one renamed in; a run killed between those two renames is repaired by
# the next run, which first puts the old copy back. The old folder is removed
# only once the new one is in place, and is put back when the swap fails.
# Staging folders of earlier runs that were killed are removed first.
# Members are unpacked with this script's umask (022), never with the modes of
# the package, and lose set-user-ID and set-group-ID bits; a package that
# holds device nodes, FIFOs or sockets is refused.
#
# Once the old program has exited, every failure starts it again, as the new
# one would have been started, and writes the reason to REASON_FILE.
#
# Exit status: 0 installed; 3 the package holds no Velmorax program; 4 the old
# program did not exit; 5 the new folder could not be moved in (old one
# restored); 6 the arguments were refused (nothing was touched); 7 the package
# holds files of a kind an install never has; any other: the failing
# command's (nothing was replaced).
#
# Once the old program has quit, a failed install removes its package and
# this script, as a finished one does: only the reason stays behind. A
# failure of a tool says the reason it gave ("No space left on device").
#
# While it runs, the script holds a shared lock (flock) on the folder its
# package is in: the program, started again meanwhile, removes only work
# folders of installs that were killed, never one in use.
set -euo pipefail
umask 022

if [[ $# -lt 3 || $# -gt 4 ]]; then
  exit 6
fi
PACKAGE="$1"
DEST="$2"
OLD_PID="$3"
REASON_FILE="${4:-}"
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

# A staging folder this script named (its prefix and mktemp's six
# characters), a real folder of this user's.
is_own_stage() {
  [[ "${1##*/}" =~ ^\.$APP_DIR-update\.[A-Za-z0-9]{6}$ ]] || return 1
  [[ -d "$1" && ! -L "$1" && -O "$1" ]]
}

# A run killed between renaming the old copy aside and the new one in left
# the install path empty and the old copy in its staging folder: put it back
# before anything else, so the path holds a program again.
restore_killed_swap() {
  [[ -e "$DEST" || -L "$DEST" ]] && return 0
  local stage
  for stage in "$(dirname -- "$DEST")/.$APP_DIR-update."??????; do
    is_own_stage "$stage" || continue
    if [[ ! -L "$stage/previous" ]] && is_install "$stage/previous"; then
      mv -T -- "$stage/previous" "$DEST" && return 0
    fi
  done
  return 0
}

# Only absolute paths: a relative one would depend on the folder this script
# was started in, and one that starts with a dash reads as an option to the
# tools below. The destination must be an existing folder.
if [[ "$DEST" == /* && "$DEST" != */ ]]; then
  restore_killed_swap
fi
if [[ "$DEST" != /* || ! -d "$DEST" || "$PACKAGE" != /* || ! -f "$PACKAGE" ]] \
  || [[ -n "$REASON_FILE" && "$REASON_FILE" != /* ]] || [[ ! "$OLD_PID" =~ ^[1-9][0-9]*$ ]]; then
  exit 6
fi

# The work folder is in use until this script ends (see above).
exec 9<"$(dirname -- "$PACKAGE")"
flock -s 9 2>/dev/null || true

# What the script was doing, for the reason a failure leaves, and what the
# tool that failed there said.
STEP="check the installed copy"
TOOL_REASON=""

# Keeps the system's reason a tool gave: the first line of its errors after
# the last ": " ("mkdir: cannot create directory 'x': No space left on
# device" gives "No space left on device"), at most 200 characters, without
# control characters.
note_reason() {
  local line
  line="$(printf '%s\n' "$1" | grep -m 1 -v '^[[:space:]]*$' || true)"
  line="${line##*: }"
  TOOL_REASON="$(printf '%s' "${line:0:200}" | LC_ALL=C tr -d '[:cntrl:]')"
}

reason_text() {
  case "$1" in
    3) echo "The update could not be installed: the package holds no Velmorax program." ;;
    5) echo "The update could not be installed: the new version could not be moved into place." ;;
    7) echo "The update could not be installed: the package holds files that an install never has." ;;
    130) echo "The update could not be installed: the installation was interrupted." ;;
    *) echo "The update could not be installed: could not $STEP${TOOL_REASON:+ ($TOOL_REASON)}." ;;
  esac
}

# Leaves the reason for the program started again; it reads the file once.
# Its folder, when made here, is the user's alone, as the program makes it.
leave_reason() {
  [[ -n "$REASON_FILE" ]] || return 0
  local temporary="$REASON_FILE.$$"
  (
    umask 077
    mkdir -p -- "$(dirname -- "$REASON_FILE")" 2>/dev/null || true
    if reason_text "$1" > "$temporary" 2>/dev/null; then
      mv -f -- "$temporary" "$REASON_FILE" 2>/dev/null || rm -f -- "$temporary"
    fi
  )
}

# The new program does not hold the work folder's lock.
start_program() {
  (cd / && setsid "$DEST/$PROGRAM" </dev/null >/dev/null 2>&1 9<&- &)
}

# Staging folders this script named (its prefix and mktemp's six characters)
# that an earlier run could not remove because it was killed. Nothing else
# beside the install is touched, nor a folder of another user.
remove_stale_stages() {
  local stage
  for stage in "$(dirname -- "$DEST")/.$APP_DIR-update."??????; do
    is_own_stage "$stage" || continue
    rm -rf -- "$stage" || true
  done
}

for ((i = 0; i < 600; i++)); do
  old_program_running || break
  sleep 0.1
done
if old_program_running; then
  exit 4
fi

# The package and this script sit in a work folder of their own, made for
# this install; it goes with them when it is empty.
remove_package_and_script() {
  rm -f -- "$PACKAGE" "$0" || true
  rmdir -- "$(dirname -- "$PACKAGE")" 2>/dev/null || true
}

STAGE=""
cleanup() {
  local status=$?
  trap - EXIT HUP INT TERM
  if [[ -n "$STAGE" ]]; then
    # Never leave the install folder missing while its old copy exists.
    if [[ -d "$STAGE/previous" && ! -e "$DEST" ]]; then
      mv -T "$STAGE/previous" "$DEST" || true
    fi
    if [[ ! -e "$STAGE/previous" ]]; then
      rm -rf "$STAGE" || true
    fi
  fi
  # The old program has quit: the user is not left without one. Once the
  # reason is recorded, the package and this script have done their part.
  if [[ $status -ne 0 ]]; then
    leave_reason "$status"
    remove_package_and_script
    if is_install "$DEST" && [[ -x "$DEST/$PROGRAM" ]]; then
      start_program
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' HUP INT TERM

is_install "$DEST"

STEP="prepare a folder beside the installed copy"
remove_stale_stages

# Unpack beside the install, on the same file system, so the swap is a rename.
# The package gets a folder of its own inside the staging folder: nothing it
# holds can take the place of the old copy's name ("previous").
if ! STAGE="$(mktemp -d "$(dirname "$DEST")/.$APP_DIR-update.XXXXXX" 2>&1)"; then
  note_reason "$STAGE"
  STAGE=""
  exit 1
fi
if ! errors="$(mkdir -- "$STAGE/package" 2>&1)"; then
  note_reason "$errors"
  exit 1
fi
STEP="unpack the package"
# Run as root, tar would keep the packed modes (world-writable ones too)
# and set-user-ID and set-group-ID bits; an update never installs such
# files. The staging folder is private until then.
status=0
errors="$(tar -xzf "$PACKAGE" -C "$STAGE/package" --no-same-owner --no-same-permissions 2>&1 >/dev/null)" || status=$?
if [[ $status -ne 0 ]]; then
  # tar names a refusal of the system "Cannot <what>: <reason>"; its other
  # complaints are about the package, which the failure text covers.
  note_reason "$(printf '%s\n' "$errors" | grep -m 1 ': Cannot [a-z]*: ' || true)"
  exit "$status"
fi
find "$STAGE/package" -perm /6000 ! -type l -exec chmod ug-s -- {} +
STEP="check the package's files"
if [[ -n "$(find "$STAGE/package" \( -type b -o -type c -o -type p -o -type s \) -print -quit)" ]]; then
  exit 7
fi
NEW="$STAGE/package/$APP_DIR"
if [[ -L "$NEW" ]] || ! is_install "$NEW" || [[ ! -f "$NEW/$PROGRAM" || ! -x "$NEW/$PROGRAM" ]]; then
  exit 3
fi

STEP="move the new version into place"
EXCHANGE="$NEW/velmorax-exchange-folders"
exchanged=2
if [[ -f "$EXCHANGE" && -x "$EXCHANGE" && ! -L "$EXCHANGE" ]]; then
  "$EXCHANGE" "$NEW" "$DEST" && exchanged=0 || exchanged=$?
fi
case $exchanged in
  0) ;;
  1) exit 5 ;;
  *)
    # No exchange here: two renames, the gap between them repaired by the
    # next run if this one is killed there.
    mv -T "$DEST" "$STAGE/previous"
    if ! mv -T "$NEW" "$DEST"; then
      mv -T "$STAGE/previous" "$DEST"
      exit 5
    fi
    ;;
esac

# The new program is in place: the old copy, the package and this script go.
rm -rf "$STAGE" || true
STAGE=""
remove_package_and_script

start_program
exit 0
