#!/usr/bin/env python3
"""Exports the window icon as the PNG sizes of the desktop's icon theme.

Writes packaging/icons/<size>.png from assets/icon.ico (drawn by
draw_assets.py); rerunning gives byte-identical files.
Usage: /usr/bin/python3 tools/export_icons.py   (needs Pillow)
"""
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parent.parent
SIZES = (128, 64, 48, 32, 16)


def main():
    out = ROOT / "packaging" / "icons"
    out.mkdir(exist_ok=True)
    # The icon is opaque; RGB keeps the files small.
    icon = Image.open(ROOT / "assets" / "icon.ico").convert("RGB")
    assert icon.size == (128, 128), icon.size
    for size in SIZES:
        # Lanczos keeps the outlines readable at 16 and 32 pixels.
        img = icon if size == 128 else icon.resize((size, size), Image.Resampling.LANCZOS)
        img.save(out / f"{size}.png", optimize=True)


if __name__ == "__main__":
    main()
