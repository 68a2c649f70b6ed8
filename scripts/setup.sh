#!/usr/bin/env bash
# Installs the Debian packages the build needs, and nothing when they are all present.
set -euo pipefail

packages=(
  g++ make ninja-build pkg-config cmake
  libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev libmozjs-102-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-wqy-microhei
  nlohmann-json3-dev libzip-dev libcurl4-openssl-dev libssl-dev libfmt-dev libimgui-dev libboost-dev
  clang-14 libclang-rt-14-dev ccache lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "setup: missing packages and neither root nor sudo: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
