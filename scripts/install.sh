#!/usr/bin/env bash
# Installs a built Tamro on this machine.
#
#   scripts/install.sh <build-dir>
#
# - The plug-in <build-dir>/Tamro_artefacts/Release/VST/Tamro.so goes to
#   ~/.vst/Tamro.so (the per-user VST folder hosts search).
# - The editor's asset archive <build-dir>/assets/Assets.qva goes to
#   /opt/Quorvanda/Tamro/appdata/Assets.qva, with the licence of the Overpass
#   fonts it holds (data/fonts/OFL.txt, fetched by scripts/setup.sh) beside it
#   as appdata/OFL.txt.
# - The factory presets <build-dir>/presets/Factory Presets go to the
#   machine-wide folder /opt/Quorvanda/Tamro/Factory Presets, replacing the
#   factory presets installed before. That part needs root: run the script
#   with sudo, or as a user who may write there; when it may not, it uses
#   sudo for that step only.
#
# The user's own presets (~/.config/Quorvanda/Tamro/User Presets) are never
# touched. Build first with scripts/build.sh <build-dir>.
#
# TAMRO_VST_DIR and TAMRO_SHARED_DIR override the two destinations (the
# plug-in folder and the product's machine-wide folder), e.g. to stage an
# install in another tree.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi

BUILD_DIR="$1"
PLUGIN="$BUILD_DIR/Tamro_artefacts/Release/VST/Tamro.so"
PRESETS="$BUILD_DIR/presets/Factory Presets"
ASSETS="$BUILD_DIR/assets/Assets.qva"
FONT_LICENCE="$(cd "$(dirname "$0")/.." && pwd)/data/fonts/OFL.txt"

# Under sudo, the plug-in belongs in the invoking user's home, not root's.
if [ -n "${SUDO_USER:-}" ] && [ "$(id -u)" -eq 0 ]; then
  USER_HOME="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
  OWNER="$SUDO_USER"
else
  USER_HOME="$HOME"
  OWNER=""
fi
VST_DIR="${TAMRO_VST_DIR:-$USER_HOME/.vst}"
SHARED_DIR="${TAMRO_SHARED_DIR:-/opt/Quorvanda/Tamro}"

[ -f "$PLUGIN" ] || { echo "install: $PLUGIN is missing; build first" >&2; exit 1; }
[ -d "$PRESETS" ] || { echo "install: $PRESETS is missing; build first" >&2; exit 1; }
[ -f "$ASSETS" ] || { echo "install: $ASSETS is missing; build first" >&2; exit 1; }
[ -f "$FONT_LICENCE" ] || { echo "install: $FONT_LICENCE is missing; run scripts/setup.sh" >&2; exit 1; }

# The plug-in: copied beside the old one, then renamed over it, so a host
# scanning the folder never sees half a file.
mkdir -p "$VST_DIR"
install -m 0755 "$PLUGIN" "$VST_DIR/.Tamro.so.new"
mv -f "$VST_DIR/.Tamro.so.new" "$VST_DIR/Tamro.so"
if [ -n "$OWNER" ] && [ -z "${TAMRO_VST_DIR:-}" ]; then
  chown "$OWNER": "$VST_DIR" "$VST_DIR/Tamro.so"
fi
echo "install: plug-in -> $VST_DIR/Tamro.so"

# The factory presets: staged next to the installed set, then swapped in.
as_root=()
parent="$SHARED_DIR"
while [ ! -e "$parent" ]; do parent="$(dirname "$parent")"; done
if [ ! -w "$parent" ] || { [ -e "$SHARED_DIR" ] && [ ! -w "$SHARED_DIR" ]; }; then
  command -v sudo >/dev/null || { echo "install: $SHARED_DIR is not writable; run as root" >&2; exit 1; }
  as_root=(sudo)
fi
TARGET="$SHARED_DIR/Factory Presets"
STAGE="$SHARED_DIR/.Factory Presets.new"
OLD="$SHARED_DIR/.Factory Presets.old"
"${as_root[@]}" mkdir -p "$SHARED_DIR"
"${as_root[@]}" rm -rf "$STAGE" "$OLD"
"${as_root[@]}" cp -R "$PRESETS" "$STAGE"
"${as_root[@]}" chmod -R a+rX,go-w "$STAGE"
if [ -e "$TARGET" ]; then
  "${as_root[@]}" mv "$TARGET" "$OLD"
fi
"${as_root[@]}" mv "$STAGE" "$TARGET"
"${as_root[@]}" rm -rf "$OLD"
count=$(find "$TARGET" -name '*.tamropreset' | wc -l)
echo "install: $count factory presets -> $TARGET"

# The asset archive: copied beside the old one, then renamed over it.
"${as_root[@]}" mkdir -p "$SHARED_DIR/appdata"
"${as_root[@]}" install -m 0644 "$ASSETS" "$SHARED_DIR/appdata/.Assets.qva.new"
"${as_root[@]}" mv -f "$SHARED_DIR/appdata/.Assets.qva.new" "$SHARED_DIR/appdata/Assets.qva"
echo "install: asset archive -> $SHARED_DIR/appdata/Assets.qva"
"${as_root[@]}" install -m 0644 "$FONT_LICENCE" "$SHARED_DIR/appdata/OFL.txt"
echo "install: font licence -> $SHARED_DIR/appdata/OFL.txt"
