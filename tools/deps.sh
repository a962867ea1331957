#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when some are missing.
# Checks first, so a machine that has them all is not touched.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config git libgtest-dev libgmock-dev libbenchmark-dev
          libsodium-dev libpng-dev libstb-dev libxxhash-dev nlohmann-json3-dev libfmt-dev libfast-float-dev libcli11-dev libsdl2-dev
          libsdl2-ttf-dev fonts-dejavu-core xvfb xauth
          libcpp-httplib-dev libsqlite3-dev libpqxx-dev postgresql wrk
          emscripten nodejs chromium brotli)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm ships inside some Node.js builds (NodeSource's, which conflicts with Debian's npm
# package): ask for Debian's only when there is no npm at all.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
