#!/usr/bin/env bash
# Installs whatever the build and the tests need and is missing on this Debian 12 machine:
# the MinGW-w64 i686 cross toolchain, 32-bit Wine with its own fonts, Xvfb, CMake, GoogleTest,
# Benchmark, stb, CLI11, fast_float and Dragonbox (the core's number text), clang, Python with a
# Markdown parser for packaging, and GMP with MPFR, the exact arithmetic that the rounding tests
# compare with.
set -euo pipefail

packages=(cmake g++ make g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686
  wine wine32:i386 fonts-wine xvfb xauth googletest libgtest-dev libbenchmark-dev libstb-dev
  libcli11-dev libfast-float-dev libdragonbox-dev icoutils clang libclang-rt-14-dev locales python3
  python3-markdown-it libgmp-dev libmpfr-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, for the tests that prove number text ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
