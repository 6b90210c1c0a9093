#!/usr/bin/python3
# Stand-in for rekuper-cli that knows the truth: checks the scorer.
import json, os, sys
mode = os.environ.get("ORACLE_MODE", "good")
args = sys.argv[1:]
if "--help" in args: print("Aufruf: oracle_cli.py [--join] EINGABE AUSGABE\n  --join  Teilstücke zusammensetzen"); sys.exit(0)
inp, out = args[-2], args[-1]
t = json.load(open(os.path.join(os.path.dirname(inp.rstrip('/')), "truth.json")))
O = t["originals"]
# --join: every file in pieces that each begin a salvaged file is joined (bad: every third in the wrong order).
heads, part_of = {}, {}
for o in O:
    if "--join" in args and o["chain"] == "pieces" and all(p["chk_offset"] == 0 for p in o["pieces"]):
        ps = o["pieces"][::-1] if mode == "bad" and o["number"] % 3 == 0 else o["pieces"]
        heads[o["pieces"][0]["chk"]] = (o, ps)
        for p in o["pieces"][1:]: part_of[p["chk"]] = o["pieces"][0]["chk"]
print("Geht los...")
for chk, info in sorted(t["chk_files"].items()):
    data = open(os.path.join(inp, chk), "rb").read()
    if chk in part_of: print(f"     Teil von {part_of[chk]}"); continue
    if chk in heads:
        o, ps = heads[chk]; ext = "." + o["extension"]
        joined = b"".join(open(os.path.join(inp, p["chk"]), "rb").read()[:p["length"]] for p in ps)
        open(os.path.join(out, chk + ext), "wb").write(joined)
        print(f" --> {chk} als {ext} identifiziert\n     zusammengesetzt aus {' + '.join(p['chk'] for p in o['pieces'])}: vollständig"); continue
    segs = [s for s in info["segments"] if s["original"] is not None]
    if not segs: print(f" ??? {chk} nicht erkannt"); continue
    s = segs[0]; o = O[s["original"]]
    ext = "." + o["extension"]
    print(f" --> {chk} als {ext} identifiziert")
    if s["chk_offset"] != 0: 
        open(os.path.join(out, chk + ext), "wb").write(data); print("     nicht sicher geprüft"); continue
    if o["chain"] == "whole":
        n = o["size"] - (1 if mode == "bad" and o["number"] % 3 == 0 else 0)
        open(os.path.join(out, chk + ext), "wb").write(data[:n])
        print(f"     vollständig, {len(data)-n} Byte Clusterrest entfernt")
    else:
        open(os.path.join(out, chk + ext), "wb").write(data)
        print("     vollständig" if mode == "bad" else "     unvollständig: das Ende fehlt")
    for k, s2 in enumerate(segs[1:], 2):
        o2 = O[s2["original"]]; name = f"{chk}.{k}.{o2['extension']}"
        open(os.path.join(out, name), "wb").write(data[s2["chk_offset"]:s2["chk_offset"]+o2["size"]])
        print(f"     weitere Datei {name}: vollständig")
