#!/usr/bin/env bash
# Installs every Debian package Tumbla needs to build, test and run.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbullet-dev
  libepoxy-dev libgl1-mesa-dri libx11-dev xvfb xauth
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libre2-dev libfmt-dev libglm-dev libstb-dev
  libprotobuf-dev protobuf-compiler
  libsqlite3-dev libcpp-httplib-dev
  libcairo2-dev librsvg2-dev
  fonts-dejavu-core fonts-ipafont-gothic
  libgtest-dev libbenchmark-dev
  desktop-file-utils appstream groff-base
  clang libclang-rt-14-dev lld
  xdg-utils
  libsystemd-dev dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup: these packages are missing and you are not root, and sudo is not available." >&2
    echo "setup: ask an administrator to run:  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
