#!/usr/bin/env bash
# The committed icons are what the icon script draws.
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$source_dir/scripts/make_icon.py" "$out"
cmp "$out/rekuper.png" "$source_dir/resources/icons/rekuper.png"
cmp "$out/rekuper.svg" "$source_dir/resources/icons/rekuper.svg"
echo "icons reproduced"
