#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hears a page as a screen-reader user does. Runs the Orca screen reader under Xvfb with a D-Bus
# session and AT-SPI (speech goes to a null sound device), runs DRIVER, a node script that drives
# a headful Chromium with playwright-core, and writes what Orca said to OUT as JSON Lines:
#   {"mark": "<the driver's last mark before it>", "t": <seconds>, "speech": "<one utterance>"}
#
# Usage: orca_speech.sh DRIVER.mjs OUT.jsonl [ARGS...]
# The driver runs with DISPLAY set, ORCA_MARKS naming a file to which it appends one line per
# action, "<Date.now()> <mark>", before the action, and ARGS as its arguments. Launch Chromium
# with headless: false and args ['--force-renderer-accessibility', '--no-sandbox'], give Orca
# a few seconds after load and after each key, and press keys with page.keyboard.
# Set NODE_PATH so that the driver finds playwright-core. Needs (Debian): orca xvfb dbus-x11
# at-spi2-core speech-dispatcher espeak-ng xdotool; run as root, it installs those that are missing.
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
trap stop EXIT
d=90; while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp > "$w/xvfb.log" 2>&1 & pids+=($!)
export DISPLAY=":$d"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
eval "$(dbus-launch --sh-syntax)"; pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$w/atspi.log" 2>&1 & pids+=($!)
sleep 1
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true > /dev/null 2>&1
export GTK_MODULES=gail:atk-bridge ACCESSIBILITY_ENABLED=1
TZ=UTC orca -u "$w/prefs" --debug-file="$w/orca.debug" -r > "$w/orca.log" 2>&1 & pids+=($!)
sleep 6
export ORCA_MARKS=$w/marks; : > "$ORCA_MARKS"
timeout 300 node "$driver" "$@" > "$w/driver.log" 2>&1; rc=$?
sleep 2
# speech-dispatcher is started by Orca: end it too, by the pid it records.
for f in "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid; do [ -f "$f" ] && pids+=("$(cat "$f")"); done
python3 - "$w/orca.debug" "$ORCA_MARKS" "$out" <<'EOF'
import datetime, json, re, sys
debug, marks_file, out = sys.argv[1:4]
marks = []
for line in open(marks_file, encoding="utf-8"):
    ms, _, name = line.rstrip("\n").partition(" ")
    if ms.isdigit():
        marks.append((int(ms) / 1000.0, name))
day = datetime.datetime.now(datetime.timezone.utc).date()
said = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\{")
rows = []
for line in open(debug, encoding="utf-8", errors="replace"):
    m = said.match(line)
    if not m:
        continue
    h, mi, s, text = int(m[1]), int(m[2]), float(m[3]), m[4]
    t = datetime.datetime(day.year, day.month, day.day, h, mi, tzinfo=datetime.timezone.utc).timestamp() + s
    mark = ""
    for at, name in marks:
        if at <= t:
            mark = name
    rows.append({"mark": mark, "t": round(t - (marks[0][0] if marks else 0), 3), "speech": text})
with open(out, "w", encoding="utf-8") as f:
    for r in rows:
        f.write(json.dumps(r, ensure_ascii=False) + "\n")
print("orca-speech: %d utterances, %d marks" % (len(rows), len(marks)), file=sys.stderr)
EOF
[ $rc = 0 ] || { echo "orca-speech: the driver exited $rc:" >&2; tail -5 "$w/driver.log" >&2; }
trap - EXIT; stop
rm -rf "$w"
exit $rc
