#!/usr/bin/env bash
# Builds the browser game into build/web/site: eggtower.wasm and eggtower.js (em++),
# the page runtime (esbuild bundles platform/web/js with @noble/hashes), the page, the
# manifest, the icons and the service worker (versioned by the build's hash), each with
# precompressed .br and .gz copies for the server. Also builds the wasm test suites.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
[ -x node_modules/.bin/esbuild ] || npm ci --no-audit --no-fund
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-4}"
site=build/web/site
# em++ leaves its JavaScript glue readable; minified it downloads a few kilobytes less.
node_modules/.bin/esbuild "$site/eggtower.js" --minify --target=es2020 --log-level=warning \
  --allow-overwrite --outfile="$site/eggtower.js"
node_modules/.bin/esbuild platform/web/js/runtime.js --bundle --minify --format=iife --target=es2020 \
  --log-level=warning --outfile="$site/runtime.js"
cp apps/eggtower-web/site/index.html apps/eggtower-web/site/manifest.webmanifest apps/eggtower-web/icons/*.png "$site/"
version=$(cat "$site"/eggtower.wasm "$site"/eggtower.js "$site"/runtime.js "$site"/index.html \
          "$site"/manifest.webmanifest | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" apps/eggtower-web/site/sw.js > "$site/sw.js"
node_modules/.bin/esbuild "$site/sw.js" --minify --target=es2020 --log-level=warning --allow-overwrite \
  --outfile="$site/sw.js"
for f in "$site"/*.html "$site"/*.js "$site"/*.wasm "$site"/*.webmanifest; do
  brotli -f -q 11 -k "$f"
  gzip -f -9 -k "$f"
done
echo "Built $site (version $version)"
