#!/usr/bin/env bash
# scripts/install-deps reads dpkg's status of each package: one that is
# installed, also with its triggers still to run, is not asked for again;
# one that is not (or only half) installed is. dpkg-query, apt-get and id are
# stand-ins, so nothing is installed.
set -u
script=${1:?usage: install_deps_status.sh path/to/install-deps}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Root, so no sudo.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 0 || echo root\n' >"$work/bin/id"
# Every package installed, but openbox in the status of the case.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
shift 2
for p in "$@"; do
  if [ "$p" = openbox ]; then echo "$p $OPENBOX_STATUS"; else echo "$p install ok installed"; fi
done
STUB
# apt-get logs what it is asked.
printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/"*

failures=0
# name | dpkg status of openbox | what apt-get installs ("" when it is not called)
run_case() {
  local name=$1 status=$2 want=$3
  rm -f "$work/calls"
  local exit=0
  PATH="$work/bin:$PATH" OPENBOX_STATUS=$status bash "$script" >"$work/out" 2>"$work/err" || exit=$?
  local installed=""
  [ -f "$work/calls" ] && installed=$(grep '^install' "$work/calls" | sed 's/.*--no-install-recommends *//')
  if [ "$exit" -eq 0 ] && [ "$installed" = "$want" ]; then
    echo "PASS: $name"
  else
    echo "FAIL: $name (exit $exit, installed '$installed', wanted '$want')"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
}

run_case "installed" "install ok installed" ""
run_case "triggers pending" "install ok triggers-pending" ""
run_case "triggers awaited" "install ok triggers-awaited" ""
run_case "held, installed" "hold ok installed" ""
run_case "unpacked, not configured" "install ok unpacked" "openbox"
run_case "half configured" "install ok half-configured" "openbox"
run_case "half installed, reinstall required" "install reinstreq half-installed" "openbox"
run_case "removed, its configuration kept" "deinstall ok config-files" "openbox"
run_case "never installed" "unknown ok not-installed" "openbox"
[ "$failures" -eq 0 ]
