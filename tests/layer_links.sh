#!/usr/bin/env bash
# Fails when a layer's library uses a symbol that only a layer above it defines: a call that goes up the
# layers, whether or not an include shows it. Run as: layer_links.sh <nm> <library>... (bottom layer first)
set -euo pipefail
nm=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Defined symbols of each library, and of all of them.
i=0
for lib in "$@"; do
  "$nm" --defined-only "$lib" 2>/dev/null | awk 'NF == 3 && $2 != "U" { print $3 }' | sort -u >"$work/def.$i"
  i=$((i + 1))
done
cat "$work"/def.* | sort -u >"$work/all"
: >"$work/below"
status=0
i=0
for lib in "$@"; do
  sort -u "$work/below" "$work/def.$i" -o "$work/below"
  # Each undefined use as "symbol object"; keep those defined in the program but not here or under here.
  "$nm" -A -u "$lib" 2>/dev/null | awk '{ sub(/:$/, "", $1); n = split($1, p, ":"); print $NF, p[n] }' |
    sort -u >"$work/uses"
  comm -23 "$work/all" "$work/below" >"$work/above"
  awk 'NR == FNR { above[$1] = 1; next } ($1 in above) { print }' "$work/above" "$work/uses" >"$work/up"
  if [ -s "$work/up" ]; then
    status=1
    echo "$(basename "$lib") uses what only a layer above it defines:"
    while read -r sym obj; do
      echo "  $obj: $(echo "$sym" | c++filt)"
    done <"$work/up"
  fi
  i=$((i + 1))
done
exit $status
