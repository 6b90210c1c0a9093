#!/usr/bin/env bash
# Makes the samples of the text family (tests/engine/whole/samples/text-*)
# with the tools named beside each; their list is samples/text.tsv. Needs
# pandoc, iconv, python3, groff, ps2eps, ImageMagick and libwacom-common.
# The samples are committed: this script is run only to make them anew.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=tests/engine/whole/samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A German text to write in several forms.
cat > "$work/brief.md" <<'TEXT'
# Fundsachen vom Stick

Nach der Prüfung des Datenträgers lagen im Stammordner viele Dateien mit
Namen wie `FILE0000.CHK`. Jede hält die Cluster einer verlorenen Kette:
Fotos, Briefe, Tabellen, Präsentationen und Musikstücke, deren Einträge im
Verzeichnis fehlen. Übrig blieb nur der Inhalt, nicht der Name.

Die Größe jeder Datei ist ein Vielfaches der Clustergröße. Was nach dem
wirklichen Ende steht, ist der Rest des letzten Clusters: Nullen bis zum
Ende des Sektors, danach alte Daten, die früher dort lagen.

* Äpfel, Öfen, Übermut: Umlaute gehören zu jedem deutschen Text.
* Straße, Maß und Fuß schreiben sich mit ß.
* Zahlen wie 1.234,56 € und Daten wie 24.12.2024 kommen vor.
TEXT
for i in 1 2 3 4 5 6; do cat "$work/brief.md"; echo; done > "$work/long.md"

# Plain texts: a Debian license as it is installed (ASCII), the German text
# in UTF-8, in UTF-16 with a byte order mark (iconv), in Windows-1252 (iconv)
# and with DOS line ends (sed).
cp /usr/share/common-licenses/Apache-2.0 "$out/text-apache-license.txt"
cp "$work/long.md" "$out/text-german-utf8.txt"
iconv -f UTF-8 -t UTF-16 "$work/brief.md" > "$out/text-german-utf16.txt"
iconv -f UTF-8 -t WINDOWS-1252 "$work/long.md" > "$out/text-german-cp1252.txt"
sed 's/$/\r/' "$work/brief.md" > "$out/text-german-crlf.txt"

# Formats written as text (python3's csv and json modules for .csv and .json).
pandoc -s -f markdown -t html --metadata title=Fundsachen "$work/long.md" -o "$out/text-pandoc.html"
pandoc -s -f markdown -t html --metadata title=Brief "$work/brief.md" -o "$out/text-pandoc.htm"
pandoc -s -f markdown -t rtf "$work/long.md" -o "$out/text-pandoc.rtf"
python3 - "$out" <<'PY'
import csv, email.message, email.policy, json, mailbox, os, sys, xml.dom.minidom
out = sys.argv[1]
doc = xml.dom.minidom.Document()
root = doc.createElement("fundsachen")
doc.appendChild(root)
for n in range(40):
    item = doc.createElement("datei")
    item.setAttribute("name", "FILE%04d.CHK" % n)
    item.setAttribute("groesse", str(4096 * (n + 1)))
    item.appendChild(doc.createTextNode("Inhalt einer verlorenen Kette Nr. %d" % n))
    root.appendChild(item)
with open(os.path.join(out, "text-minidom.xml"), "wb") as f:
    f.write(doc.toprettyxml(indent="  ", encoding="utf-8"))
msg = email.message.EmailMessage()
msg["From"] = "Rekuper Test <test@example.org>"
msg["To"] = "Empfänger <empfaenger@example.org>"
msg["Subject"] = "Fundsachen vom Stick"
msg["Date"] = "Tue, 24 Dec 2024 10:00:00 +0100"
msg["Message-ID"] = "<fundsachen-1@example.org>"
msg.set_content("Nach der Prüfung lagen viele CHK-Dateien im Stammordner.\n" * 40)
with open(os.path.join(out, "text-python-email.eml"), "wb") as f:
    f.write(msg.as_bytes(policy=email.policy.SMTP))
records = [{"name": "FILE%04d.CHK" % n, "groesse": 4096 * (n + 1), "typ": ".jpg" if n % 3 else ".pdf",
            "vollständig": n % 4 != 0} for n in range(60)]
with open(os.path.join(out, "text-python.json"), "w", encoding="utf-8") as f:
    json.dump({"fundsachen": records, "ordner": "Stammordner"}, f, ensure_ascii=False, indent=2)
with open(os.path.join(out, "text-python.csv"), "w", encoding="utf-8", newline="") as f:
    table = csv.writer(f, delimiter=";")
    table.writerow(["Name", "Größe", "Typ", "Bemerkung"])
    for r in records:
        table.writerow([r["name"], r["groesse"], r["typ"], "Kette Nr. %d, Prüfung bestanden" % r["groesse"]])
path = os.path.join(out, "text-python.mbox")
if os.path.exists(path):
    os.remove(path)
box = mailbox.mbox(path)
box.add(msg)
box.flush()
box.close()
PY
# PostScript from groff (a manual page), EPS from it by ps2eps; an SVG
# drawing as Debian's libwacom-common installs it.
cat > "$work/fund.man" <<'MAN'
.TH FUND 1
.SH NAME
fund \- Fundsachen vom Stick
.SH BESCHREIBUNG
Nach der Pruefung des Datentraegers lagen im Stammordner viele Dateien mit
Namen wie FILE0000.CHK. Jede haelt die Cluster einer verlorenen Kette.
MAN
groff -man -Tps "$work/fund.man" > "$out/text-groff.ps"
cp "$out/text-groff.ps" "$work/fund.ps"
ps2eps -f -q "$work/fund.ps"
cp "$work/fund.eps" "$out/text-ps2eps.eps"
cp /usr/share/libwacom/layouts/intuos4-4x6.svg "$out/text-libwacom.svg"

# Synthetic: an EPS with the binary header of DOS and a TIFF preview, put
# together from the published header layout (magic, PostScript offset and
# length, metafile offset and length, TIFF offset and length, checksum
# FFFF: none) around the EPS above and a TIFF from ImageMagick.
/usr/bin/convert rose: -resize 50% -compress none "$work/preview.tif"  # ImageMagick's own
python3 - "$work/fund.eps" "$work/preview.tif" "$out/text-dos-binary.eps" <<'PY'
import struct, sys
postscript = open(sys.argv[1], "rb").read()
tiff = open(sys.argv[2], "rb").read()
header = struct.pack("<4sIIIIIIH", b"\xC5\xD0\xD3\xC6", 30, len(postscript), 0, 0, 30 + len(postscript), len(tiff), 0xFFFF)
open(sys.argv[3], "wb").write(header + postscript + tiff)
PY

# Ends at a sector boundary would make the case "zeros to the sector end,
# then old data" one without zeros: no sample may be a multiple of 512.
for f in "$out"/text-*; do
  size=$(stat -c %s "$f")
  if [ $((size % 512)) -eq 0 ]; then echo "$f: $size bytes, a multiple of 512" >&2; exit 1; fi
  echo "$(basename "$f") $size"
done
