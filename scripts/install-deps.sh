#!/usr/bin/env bash
# Installs everything the build, the app and the tests need, from Debian's
# packages and the npm registry. Safe to run again: it only installs what is
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev
  emscripten
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libbrotli-dev brotli libssl-dev libegl-dev libgles-dev libsqlite3-dev
  clang clang-14 libclang-rt-14-dev
  chromium
  xvfb xauth openbox xdotool x11-utils x11-apps weston polybar
  fonts-dejavu-core
  dbus dbus-bin python3-dbusmock libglib2.0-bin libdbusmenu-glib-dev libxss-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  dpkg-dev file desktop-file-utils appstream
  python3-fonttools python3-brotli
)

missing=()
# Node.js may come from elsewhere than Debian; its Debian package is only
# needed when no node is on the path.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The lock file pins every npm package; reinstall only when its content
# changed (a fresh checkout's newer file time alone is no change).
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -d node_modules ] || [ "$(cat node_modules/.install-stamp 2>/dev/null)" != "$lock_sum" ]; then
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" > node_modules/.install-stamp
fi
