#!/usr/bin/env bash
# Fails when a C++ source file is in no build file: the sources are listed by hand, so a
# new file left out of its CMakeLists.txt (a test that would never run) is caught here.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
fail=0
while IFS= read -r file; do
  # The nearest folder above the file with a CMakeLists.txt lists it by its path from there.
  dir=$(dirname "$file")
  while [ ! -f "$dir/CMakeLists.txt" ] && [ "$dir" != "." ]; do dir=$(dirname "$dir"); done
  rel=${file#"$dir"/}
  if ! cat "$dir"/CMakeLists.txt "$dir"/*/*.cmake 2>/dev/null | grep -qF -- "$rel"; then
    echo "$file is in no build file (list it in $dir/CMakeLists.txt)"; fail=1
  fi
done < <(git ls-files -- 'engine/*.cpp' 'sdk/*.cpp' 'game/*.cpp' 'platform/*.cpp' 'server/*.cpp' \
                         'apps/*.cpp' 'bench/*.cpp' 'tests/*.cpp')
[ $fail -eq 0 ] && echo "sources: ok"
exit $fail
