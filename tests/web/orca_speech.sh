#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hears a page as a screen-reader user does. Runs the Orca screen reader under Xvfb with a D-Bus
# session and AT-SPI (speech goes to a null sound device), runs DRIVER, a node script that drives
# a headful Chromium with playwright-core, and writes what Orca said to OUT as JSON Lines:
#   {"mark": "<the driver's last mark before it>", "speech": "<one utterance>"}
#
# Usage: orca_speech.sh DRIVER.mjs OUT.jsonl [ARGS...]
# The driver runs with DISPLAY set, ARGS as its arguments, ORCA_DEBUG naming Orca's debug file
# (each "SPEECH OUTPUT: '...'" line in it is written as Orca speaks) and ORCA_MARKS naming a file
# to which it appends one line per action, "<bytes of ORCA_DEBUG read> <mark>", before the action:
# an utterance belongs to the last mark made before its line began. listener.mjs does this and
# waits, after each action, for what Orca is to say. Set NODE_PATH so that the driver finds
# playwright-core. With ORCA_KEEP naming a folder, Orca's debug file and the marks are left there.
#
# Exit status: the driver's; 3 when the screen reader failed (it did not start, or the driver
# found it stalled), with why on the last line of standard error: the run can be made again.
# Needs (Debian): orca xvfb dbus-x11 at-spi2-core speech-dispatcher espeak-ng xdotool; run as
# root, it installs those that are missing.
set -u
driver=$1 out=$2; shift 2
need=()
for p in orca xvfb dbus-x11 at-spi2-core speech-dispatcher espeak-ng xdotool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  [ "$(id -u)" = 0 ] || { echo "orca-speech: missing packages: ${need[*]}" >&2; exit 2; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" > /dev/null 2>&1 ||
    { echo "orca-speech: could not install ${need[*]}" >&2; exit 2; }
fi
# How long a part that starts may take, in tenths of a second: far above any machine's need,
# as each wait ends as soon as the part is up.
bound=1200
w=$(mktemp -d /tmp/orca-speech.XXXXXX)
export HOME=$w/home XDG_RUNTIME_DIR=$w/run XDG_CONFIG_HOME=$w/home/.config XDG_CACHE_HOME=$w/home/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_CACHE_HOME" "$w/sd" "$w/prefs"
install -d -m 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"
grep -v '^\s*\(LogLevel\|LogDir\|AudioOutputMethod\)' /etc/speech-dispatcher/speechd.conf > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
printf 'AudioOutputMethod "alsa"\nLogLevel 3\nLogDir "%s"\n' "$w/sd" >> "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$XDG_CONFIG_HOME/speech-dispatcher/modules/" 2>/dev/null
pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; sleep 0.5; for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; }
finish() {
  exec 2> /dev/null # what is said is said: no word here of the processes ended
  # speech-dispatcher is started by Orca: end it too, by the pid it records.
  for f in "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid; do [ -f "$f" ] && pids+=("$(cat "$f")"); done
  stop
  [ -n "${ORCA_KEEP:-}" ] && cp "$ORCA_DEBUG" "$ORCA_MARKS" "$ORCA_KEEP"
  rm -rf "$w"
}
trap finish EXIT
# The screen reader failed: why, and the status that says the run can be made again.
failed() { echo "orca-speech: the screen reader $1" >&2; exit 3; }
# Polls until the command given holds while process $1 lives; else sets why and fails.
until_up() {
  local pid=$1 what=$2; shift 2
  for ((i = 0; i < bound; i++)); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || { why="$what ended"; return 1; }
    sleep 0.1
  done
  why="no $what in $((bound / 10)) s"
  return 1
}
# Xvfb takes the first free display and writes its number once it serves it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$w/display" > "$w/xvfb.log" 2>&1 & pids+=($!)
until_up "${pids[-1]}" 'X display (Xvfb)' grep -q '^[0-9]' "$w/display" || failed "did not start: $why"
DISPLAY=":$(head -1 "$w/display")"; export DISPLAY
eval "$(dbus-launch --sh-syntax)"; pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$w/atspi.log" 2>&1 & pids+=($!)
a11y_bus() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress > /dev/null 2>&1; }
until_up "${pids[-1]}" 'accessibility bus (at-spi-bus-launcher)' a11y_bus || failed "did not start: $why"
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true > /dev/null 2>&1
export GTK_MODULES=gail:atk-bridge ACCESSIBILITY_ENABLED=1
export ORCA_DEBUG=$w/orca.debug
# Orca as /usr/bin/orca starts it, but with each debug line written out as it is made, for the
# driver reads the file while Orca runs; under a process name of Python's, not ending and not
# giving way to another Orca of this user (one started with --replace ends every process named
# orca): each runs on a display and buses of its own; and with its preference to read a page
# through as it loads off, as a listener's first key would stop that reading at a time of its own.
cat > "$w/orca_launcher.py" <<'EOF'
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_launcher", sys.argv[1])
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(launcher)
debug = launcher.debug
write = debug.println
def println(*args, **kwargs):
    write(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()
debug.println = println
launcher.settings.sayAllOnLoad = False
launcher.setProcessName = lambda name: False
launcher.otherOrcas = lambda: []
del sys.argv[1]
sys.exit(launcher.main())
EOF
orca=$(command -v orca)
"$(sed -n '1s/^#! *//p' "$orca")" "$w/orca_launcher.py" "$orca" -u "$w/prefs" --debug-file="$ORCA_DEBUG" > "$w/orca.log" 2>&1 & pids+=($!)
# Ready once it has spoken (its greeting) and listens for events.
orca_ready() {
  grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$ORCA_DEBUG" 2>/dev/null && grep -q 'ORCA: Starting registry' "$ORCA_DEBUG"
}
until_up "${pids[-1]}" 'screen reader (Orca)' orca_ready ||
  failed "did not start: $why; it said last: $(cat "$w/orca.log" "$ORCA_DEBUG" 2>/dev/null | grep . | tail -1)"
export ORCA_MARKS=$w/marks; : > "$ORCA_MARKS"
timeout 600 node "$driver" "$@" > "$w/driver.log" 2>&1; rc=$?
python3 - "$ORCA_DEBUG" "$ORCA_MARKS" "$out" <<'EOF'
import json, re, sys
debug, marks_file, out = sys.argv[1:4]
marks = []
for line in open(marks_file, encoding="utf-8"):
    at, _, name = line.rstrip("\n").partition(" ")
    if at.isdigit():
        marks.append((int(at), name))
said = re.compile(rb"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)'\{")
rows, at = [], 0
with open(debug, "rb") as f:
    for line in f:
        m = said.match(line)
        if m:
            mark = ""
            for start, name in marks:
                if start <= at:
                    mark = name
            rows.append({"mark": mark, "speech": m[1].decode("utf-8", "replace")})
        at += len(line)
with open(out, "w", encoding="utf-8") as f:
    for r in rows:
        f.write(json.dumps(r, ensure_ascii=False) + "\n")
print("orca-speech: %d utterances, %d marks" % (len(rows), len(marks)), file=sys.stderr)
EOF
sed 's/^/driver: /' "$w/driver.log" >&2
case $rc in
  0) ;;
  3) failed "$(tail -1 "$w/driver.log")" ;;
  *) echo "orca-speech: the driver exited $rc" >&2 ;;
esac
exit $rc
