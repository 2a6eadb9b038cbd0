# Sourced by scripts that need a real X server: start_xvfb starts Xvfb on a
# free display, exports DISPLAY, and stops the server when the script exits.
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

stop_xvfb() {
  if [ -n "${VELMORAX_XVFB_PID:-}" ]; then
    kill "$VELMORAX_XVFB_PID" 2>/dev/null || true
    wait "$VELMORAX_XVFB_PID" 2>/dev/null || true
    VELMORAX_XVFB_PID=""
  fi
}
