#!/usr/bin/env bash
# scripts/install-deps while another package manager holds apt's locks: it
# waits, says so once, and installs once the lock is free; any other apt
# error ends it at once; a lock that is never freed ends it after the wait.
# apt-get, dpkg-query, id and sleep are stand-ins, so nothing is installed
# and nothing waits long.
set -u
script=${1:?usage: install_deps_lock.sh path/to/install-deps}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Root, so no sudo; every package missing.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 0 || echo root\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# A short real pause, so a lock never freed ends the run within seconds.
printf '#!/bin/sh\nexec %s 0.05\n' "$(command -v sleep)" >"$work/bin/sleep"
# apt-get answers each call with the next line of $work/answers (the last
# line again once they run out) and logs its first argument.
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "\$1" >>"$work/calls"
n=\$(wc -l <"$work/calls")
answer=\$(sed -n "\${n}p" "$work/answers")
[ -n "\$answer" ] || answer=\$(tail -n 1 "$work/answers")
case "\$answer" in
  ok) exit 0 ;;
  lists-lock)
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100 ;;
  dpkg-lock)
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100 ;;
  broken)
    echo "E: Unable to locate package openbox" >&2
    exit 100 ;;
esac
STUB
chmod +x "$work/bin/"*

failures=0
# name | answers | lock wait (s) | exit status | waiting lines | apt-get calls | error shown
run_case() {
  local name=$1 answers=$2 wait=$3 want_status=$4 want_waiting=$5 want_calls=$6 want_error=$7
  rm -f "$work/calls"
  tr ' ' '\n' <<<"$answers" >"$work/answers"
  local status=0
  PATH="$work/bin:$PATH" VELMORAX_APT_LOCK_WAIT=$wait bash "$script" >"$work/out" 2>"$work/err" || status=$?
  local waiting calls
  waiting=$(grep -c 'waiting' "$work/err")
  calls=$(wc -l <"$work/calls")
  local ok=1
  [ "$status" -eq "$want_status" ] || ok=0
  [ "$waiting" -eq "$want_waiting" ] || ok=0
  [ "$want_calls" = any ] || [ "$calls" -eq "$want_calls" ] || ok=0
  if [ -n "$want_error" ]; then grep -q -- "$want_error" "$work/err" || ok=0; fi
  if [ "$ok" -eq 1 ]; then
    echo "PASS: $name"
  else
    echo "FAIL: $name (status $status, $waiting waiting lines, $calls apt-get calls)"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
}

run_case "lists lock held during update" "lists-lock lists-lock ok ok" 600 0 1 4 ""
run_case "dpkg lock held during install" "ok dpkg-lock dpkg-lock dpkg-lock ok" 600 0 1 5 ""
run_case "update and install both wait" "lists-lock ok dpkg-lock ok" 600 0 1 4 ""
run_case "another apt error ends it at once" "broken" 600 100 0 1 "Unable to locate package"
run_case "a lock never freed ends it after the wait" "ok dpkg-lock" 3 100 1 any "Could not get lock"
[ "$failures" -eq 0 ]
