#!/usr/bin/env bash
# The committed donation picture is what the script draws from its drawing.
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$source_dir/scripts/make_donation_gif.py" "$source_dir/resources/donation_drawing.txt" "$out/donation.gif"
cmp "$out/donation.gif" "$source_dir/resources/donation.gif"
echo "donation picture reproduced"
