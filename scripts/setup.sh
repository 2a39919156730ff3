#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need.
# Idempotent: packages already present are not touched. Run as root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  juce-modules-source fst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox libx11-dev libxtst-dev
  fonts-dejavu-core
  sox
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: packages are missing and this is not root; run: sudo bash scripts/setup.sh" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"

# The Overpass fonts (SIL Open Font License 1.1) come from the npm registry at
# pinned versions; each file is checked against data/fonts/SHA256SUMS. The
# build reads them from data/fonts (not kept in git).
FONT_DIR="$(cd "$(dirname "$0")/.." && pwd)/data/fonts"
FONT_PACKAGES=("@expo-google-fonts/overpass@0.4.2" "@expo-google-fonts/overpass-mono@0.4.2")
# file in data/fonts <- path inside the package tarballs
FONT_FILES=(
  "Overpass_400Regular.ttf:package/400Regular/Overpass_400Regular.ttf"
  "Overpass_600SemiBold.ttf:package/600SemiBold/Overpass_600SemiBold.ttf"
  "OverpassMono_600SemiBold.ttf:package/600SemiBold/OverpassMono_600SemiBold.ttf"
  "OFL.txt:package/LICENSE_FONT"
)
fonts_ok() { (cd "$FONT_DIR" && sha256sum --quiet --check SHA256SUMS >/dev/null 2>&1); }

if fonts_ok; then
  echo "setup: fonts present"
else
  if ! command -v npm >/dev/null; then
    echo "setup: installing npm (to fetch the fonts)"
    if [ "$(id -u)" -ne 0 ]; then
      echo "setup: npm is missing and this is not root; run: sudo bash scripts/setup.sh" >&2
      exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null
  fi
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  for pkg in "${FONT_PACKAGES[@]}"; do
    if ! (cd "$work" && npm pack --silent "$pkg" >/dev/null 2>"$work/npm.log"); then
      echo "setup: cannot fetch the font package $pkg from the npm registry:" >&2
      cat "$work/npm.log" >&2
      exit 1
    fi
  done
  for tgz in "$work"/*.tgz; do
    mkdir -p "$work/$(basename "$tgz" .tgz)"
    tar -xzf "$tgz" -C "$work/$(basename "$tgz" .tgz)"
  done
  for entry in "${FONT_FILES[@]}"; do
    name="${entry%%:*}"; inner="${entry#*:}"
    found=""
    for d in "$work"/*/; do
      [ -f "$d$inner" ] && { found="$d$inner"; break; }
    done
    [ -n "$found" ] || { echo "setup: $inner is not in the fetched font packages" >&2; exit 1; }
    install -m 0644 "$found" "$FONT_DIR/$name"
    if [ -n "${SUDO_USER:-}" ]; then chown "$SUDO_USER": "$FONT_DIR/$name" || true; fi
  done
  if ! fonts_ok; then
    echo "setup: the fetched fonts do not match data/fonts/SHA256SUMS:" >&2
    (cd "$FONT_DIR" && sha256sum --check SHA256SUMS) >&2 || true
    rm -f "$FONT_DIR"/*.ttf "$FONT_DIR/OFL.txt"
    exit 1
  fi
  echo "setup: fonts fetched into $FONT_DIR"
fi
