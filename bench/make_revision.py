#!/usr/bin/python3
"""Write a revision of a DXF drawing with a known number of changes, for the
compare benchmark.

Usage: make_revision.py INPUT.dxf OUTPUT.dxf [CHANGES]

Of the model-space entities, every so many LINEs are moved by one drawing
unit, TEXTs get another string and CIRCLEs are left out, CHANGES (default
300) in all, spread evenly over the drawing. The rest is copied byte for byte.
"""
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    changes = int(sys.argv[3]) if len(sys.argv) == 4 else 300
    with open(source, "rb") as f:
        lines = f.read().split(b"\n")
    counts = {b"LINE": 0, b"TEXT": 0, b"CIRCLE": 0}
    in_entities = False
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].strip()
        if code == b"2" and value == b"ENTITIES":
            in_entities = True
        elif code == b"0" and value == b"ENDSEC":
            in_entities = False
        elif in_entities and code == b"0" and value in counts:
            counts[value] += 1
    per_kind = max(1, changes // 3)
    every = {kind: max(1, count // per_kind) for kind, count in counts.items()}
    seen = {kind: 0 for kind in counts}
    made = {kind: 0 for kind in counts}
    out = []
    in_entities = False
    kind = None  # the kind of the entity being changed, if it is
    i = 0
    while i < len(lines) - 1:
        code, value = lines[i].strip(), lines[i + 1].strip()
        pair = [lines[i], lines[i + 1]]
        if code == b"2" and value == b"ENTITIES":
            in_entities = True
        elif code == b"0" and value == b"ENDSEC":
            in_entities = False
        if code == b"0":
            kind = None
            if in_entities and value in counts:
                seen[value] += 1
                if seen[value] % every[value] == 0 and made[value] < per_kind:
                    made[value] += 1
                    kind = value
        if kind == b"CIRCLE":
            i += 2
            continue
        if kind == b"LINE" and code == b"10":
            pair[1] = b"%.6f" % (float(value) + 1.0)
        if kind == b"TEXT" and code == b"1":
            pair[1] = b"REVISED " + value
        out.extend(pair)
        i += 2
    out.extend(lines[i:])
    with open(target, "wb") as f:
        f.write(b"\n".join(out))
    print("wrote %s: %d lines moved, %d texts changed, %d circles removed"
          % (target, made[b"LINE"], made[b"TEXT"], made[b"CIRCLE"]))


if __name__ == "__main__":
    main()
