#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
#   tools/install-deps.sh play   what building and playing needs
#   tools/install-deps.sh test   that, plus the test tools (Xvfb, clang for fuzzing, ...)
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglew-dev libglm-dev libfreetype-dev libinih-dev libbullet-dev
  libgl1-mesa-dri
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev libtinyobjloader-dev
  xvfb xauth libx11-dev clang libclang-rt-14-dev python3
)

wanted=("${play_packages[@]}")
if [ "${1:-play}" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "Please install as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
