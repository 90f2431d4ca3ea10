#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need.
# Quiet and quick when everything is already there.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev libegl1
      libopenal-dev libopenal1 libstb-dev libglm-dev libsndfile1-dev
      qt6-base-dev libqt6opengl6-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      clang libclang-rt-14-dev llvm
      xvfb xauth xdotool openbox x11-xserver-utils imagemagick fonts-dejavu-core fonts-liberation2 fonts-comic-neue
      dpkg-dev file appstream desktop-file-utils lintian man-db)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
