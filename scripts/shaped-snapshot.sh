#!/usr/bin/env bash
# Renders the README's picture of shaped text, docs/shaped-text.png: the same
# texts drawn plain (every UTF-16 unit its own glyph, left to right) and
# shaped (flag bit 2), side by side, with the linux build's glsurface-render.
# The stream is written by the Python package's writer.
#   bash scripts/shaped-snapshot.sh     (after building the linux preset)
set -euo pipefail
cd "$(dirname "$0")/.."
render=build/linux/bin/glsurface-render
[ -x "$render" ] || { echo "shaped-snapshot.sh: no $render: build the linux preset first" >&2; exit 1; }
stream="$(mktemp)"
trap 'rm -f "$stream"' EXIT
PYTHONPATH=python python3 - "$stream" <<'PY'
import sys
from glsurface import StreamWriter, TEXT_BOLD, TEXT_SHAPED

rows = [
    ("Arabic", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
    ("Hebrew and a number", "\u05e9\u05dc\u05d5\u05dd 2026 \u05e2\u05d5\u05dc\u05dd"),
    ("Devanagari", "\u0915\u094d\u0937\u093f\u0924\u093f \u0939\u093f\u0928\u094d\u0926\u0940"),
    ("Thai", "\u0e01\u0e23\u0e38\u0e07\u0e40\u0e17\u0e1e\u0e21\u0e2b\u0e32\u0e19\u0e04\u0e23"),
    ("Combining accents", "Cre\u0300me bru\u0302le\u0301e, n\u0303"),
    ("Beyond 16 bits", "\U0001d400\U0001d401\U0001d402 \U0001d6fc\U0001d6fd"),
    ("Shortened (RTL)", "\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631 \u0644\u0644\u062a\u062c\u0627\u0631\u0629 \u0648\u0627\u0644\u0635\u0646\u0627\u0639\u0629"),
]
width, row_height, size = 720, 34, 18.0  # height: 8 rows of 34
label_width, column = 210, 255
w = StreamWriter()
w.rectangle(0, 0, width, row_height, 0xDCE3EC)
w.text_box(0, 0, label_width, row_height, 0x202020, size, "", TEXT_BOLD)
w.text_box(label_width, 0, column, row_height, 0x202020, size, "plain", TEXT_BOLD)
w.text_box(label_width + column, 0, column, row_height, 0x202020, size, "shaped (bit 2)", TEXT_BOLD)
for i, (label, text) in enumerate(rows):
    y = (i + 1) * row_height
    w.rectangle(0, y, width, row_height, 0xFFFFFF if i % 2 else 0xF2F5F9)
    w.text_box(0, y, label_width, row_height, 0x5A6270, size, label)
    box = 150 if label.startswith("Shortened") else column
    w.text_box(label_width, y, box, row_height, 0x202020, size, text)
    w.text_box(label_width + column, y, box, row_height, 0x202020, size, text, TEXT_SHAPED)
height = (len(rows) + 1) * row_height
for x in (label_width, label_width + column):
    w.line(x, 0, x, height, 0xC4CAD2, 1)
with open(sys.argv[1], "wb") as f:
    f.write(bytes(w))
PY
"$render" "$stream" -o docs/shaped-text.png --size 720x272 --background FFFFFF
echo "docs/shaped-text.png"
