#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(
  cmake
  g++
  make
  binutils
  libgtest-dev
  openjdk-17-jdk
  openjfx
  junit5
  chromium-headless-shell
  chromium-l10n
  nlohmann-json3-dev
  libpng-dev
  libssl-dev
  libxcb1-dev
  poppler-utils
  curl
  clang
  clang-format
  libclang-rt-14-dev
  xvfb
  xauth
  maven
  libmaven-install-plugin-java
  libmaven-compiler-plugin-java
  libmaven-resources-plugin-java
  libexec-maven-plugin-java
  libplexus-component-annotations-java
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
