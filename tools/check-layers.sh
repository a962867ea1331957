#!/usr/bin/env bash
# Fails when a layer includes something above it:
#   engine/ may include only engine/ and the standard library (no platform headers);
#   sdk/ may include engine/ and sdk/;
#   game/ may include engine/, sdk/ and game/ (no platform headers);
#   platform/* may include engine/ and platform/ (nothing of the game, no app);
#   platform/render/ (the renderer without a window) may include engine/ and itself, no SDL;
#   a header marked "// Private to FOLDER:" is included only by that library's sources and
#   its other private headers (game/sim/ is a library of its own, apart from game/);
#   CLI11 is included only by the .cpp files that build a command line, never by a
#   header (it costs seconds of compiling in every file that reaches it).
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
platform_headers='<(SDL|emscripten|sodium|unistd|sys/|fcntl|pthread|windows)'
fail=0
check() { # folder, forbidden include pattern, description[, "platform headers allowed"]
  local hits pattern="\"($2)/"
  [ -z "${4:-}" ] && pattern="($pattern|$platform_headers)"
  hits=$(grep -rnE "^\s*#\s*include\s*$pattern" "$1" --include='*.h' --include='*.cpp' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$1 includes $3:"; echo "$hits"; fail=1
  fi
}
check engine 'sdk|game|platform|apps' 'a layer above it or a platform header'
check sdk 'game|platform|apps' 'a layer above it or a platform header'
check game 'platform|apps' 'a platform or an app'
check platform 'game|apps' 'the game or an app' platform-headers-allowed
check platform/render 'sdk|game|apps|platform/(sdl|sdlrenderer|headless|posix|web)' 'a window system, a back end or the game'
# The private headers: the library's own business, free to change without telling anyone.
while IFS= read -r header; do
  owner=$(sed -nE 's|^// Private to ([a-z/]+):.*|\1|p' "$header" | head -1)
  while IFS= read -r user; do
    # Its library's own sources, or another of its private headers (a public header
    # would hand it to everyone who includes that).
    mine=""
    case "$user" in
      game/sim/*) [ "$owner" = game/sim ] && mine=1 ;;
      "$owner"/*) mine=1 ;;
    esac
    [ -n "$mine" ] && { [[ "$user" == *.cpp ]] || grep -qE "^// Private to $owner:" "$user"; } && continue
    echo "$user includes $header, private to $owner (if it is public now, drop its mark)"; fail=1
  done < <(grep -rlF "\"$header\"" engine sdk game platform server apps bench tests --include='*.h' --include='*.cpp')
done < <(grep -rlE '^// Private to [a-z/]+:' engine sdk game platform server --include='*.h')
hits=$(grep -rnE '^\s*#\s*include\s*<CLI/' engine sdk game platform server apps bench tests --include='*.h' 2>/dev/null)
if [ -n "$hits" ]; then
  echo "headers include CLI11 (keep it in the .cpp that parses; see apps/CommandLine.h):"; echo "$hits"; fail=1
fi
[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
