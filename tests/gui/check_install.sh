#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# programs, the launcher, the icons, the metainfo, the manual pages and the
# licence and changelog; the launcher and the metainfo pass their validators.
set -euo pipefail
build=$1
with_cli=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

id=de.rekuper.rekuper
expect=(
  bin/rekuper
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/32x32/apps/$id.png
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/rekuper.1.gz
  share/man/de/man1/rekuper.1.gz
  share/doc/rekuper/copyright
  share/doc/rekuper/changelog.gz
)
[ "$with_cli" = 1 ] && expect+=(bin/rekuper-cli share/man/man1/rekuper-cli.1.gz share/man/de/man1/rekuper-cli.1.gz)
for f in "${expect[@]}"; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/rekuper" ] || { echo "bin/rekuper is not executable"; exit 1; }

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"

# The launcher starts the installed program with the installed icon.
grep -qx "Exec=rekuper" "$prefix/share/applications/$id.desktop"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
file "$prefix/share/icons/hicolor/32x32/apps/$id.png" | grep -q "PNG image data, 32 x 32"

# The texts of the version block.
meta="$prefix/share/metainfo/$id.metainfo.xml"
grep -q "<name xml:lang=\"de\">Rekuper - Wiederherstellen von CHK-Dateien</name>" "$meta"
grep -q "<summary xml:lang=\"de\">Ich hoffe, das Tool kann dir helfen :)</summary>" "$meta"
# English beside German, in the metainfo and the launcher.
grep -q "<name>Rekuper - CHK file recovery</name>" "$meta"
grep -q "<summary>I hope the tool can help you :)</summary>" "$meta"
grep -qx "GenericName=CHK file recovery" "$prefix/share/applications/$id.desktop"
grep -qx "GenericName\[de\]=Wiederherstellen von CHK-Dateien" "$prefix/share/applications/$id.desktop"
grep -q "<release version=\"$version\"" "$meta"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta"
echo "install ok"
