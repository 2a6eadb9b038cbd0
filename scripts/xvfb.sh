# Sourced by scripts that need a real X server: start_xvfb starts Xvfb on a
# free display, exports DISPLAY, and stops the server when the script exits.
# start_openbox then puts a window manager on it, as every user's desktop has.
start_xvfb() {
  local size="${VELMORAX_XVFB_SCREEN:-1920x1080x24}"
  local fifo_dir
  fifo_dir=$(mktemp -d)
  mkfifo "$fifo_dir/displayfd"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$fifo_dir/displayfd" >"$fifo_dir/xvfb.log" 2>&1 &
  VELMORAX_XVFB_PID=$!
  local number=""
  if ! read -r -t 20 number <"$fifo_dir/displayfd" || [ -z "$number" ]; then
    echo "xvfb: the X server did not start:" >&2
    cat "$fifo_dir/xvfb.log" >&2 || true
    kill "$VELMORAX_XVFB_PID" 2>/dev/null || true
    rm -rf "$fifo_dir"
    return 1
  fi
  rm -rf "$fifo_dir"
  export DISPLAY=":$number"
  trap stop_xvfb EXIT
}

# Starts openbox on the display start_xvfb made and returns once it manages
# the screen. Openbox runs its --startup command only after it has taken the
# screen's WM_S0 selection and set up its desktops, so the command's line on
# a pipe is the sign that the window manager is in place.
start_openbox() {
  local fifo_dir
  fifo_dir=$(mktemp -d)
  mkfifo "$fifo_dir/ready"
  # Held open here as well, so openbox's writer never blocks on an open.
  exec 4<>"$fifo_dir/ready"
  openbox --sm-disable --startup "sh -c 'echo ready >$fifo_dir/ready'" >"$fifo_dir/openbox.log" 2>&1 &
  VELMORAX_OPENBOX_PID=$!
  local line=""
  if ! read -r -t 20 line <&4 || [ "$line" != ready ]; then
    echo "openbox: the window manager did not start:" >&2
    cat "$fifo_dir/openbox.log" >&2 || true
    exec 4<&-
    kill "$VELMORAX_OPENBOX_PID" 2>/dev/null || true
    VELMORAX_OPENBOX_PID=""
    rm -rf "$fifo_dir"
    return 1
  fi
  exec 4<&-
  rm -rf "$fifo_dir"
}

stop_xvfb() {
  if [ -n "${VELMORAX_OPENBOX_PID:-}" ]; then
    kill "$VELMORAX_OPENBOX_PID" 2>/dev/null || true
    wait "$VELMORAX_OPENBOX_PID" 2>/dev/null || true
    VELMORAX_OPENBOX_PID=""
  fi
  if [ -n "${VELMORAX_XVFB_PID:-}" ]; then
    kill "$VELMORAX_XVFB_PID" 2>/dev/null || true
    wait "$VELMORAX_XVFB_PID" 2>/dev/null || true
    VELMORAX_XVFB_PID=""
  fi
}
