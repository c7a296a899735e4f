"""Contact sheets: every image as a small thumbnail with its name."""
from PIL import Image, ImageDraw, ImageFont
from system import FONT_CAPTION

CELL_W, CELL_H, THUMB_H = 150, 124, 96
COLS, ROWS = 10, 14


def _checker(w, h):
    img = Image.new("RGBA", (w, h), (236, 236, 236, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 8):
        for x in range(0, w, 8):
            if (x // 8 + y // 8) % 2:
                d.rectangle([x, y, x + 7, y + 7], fill=(214, 214, 214, 255))
    return img


def contact_sheets(entries, out_path, docs):
    font = ImageFont.truetype(FONT_CAPTION, 10)
    per = COLS * ROWS
    for old in docs.glob("contact-sheet*.png"):
        old.unlink()
    pages = [entries[i:i + per] for i in range(0, len(entries), per)]
    for n, page in enumerate(pages):
        sheet = Image.new("RGBA", (COLS * CELL_W, ROWS * CELL_H), (255, 255, 255, 255))
        d = ImageDraw.Draw(sheet)
        for i, e in enumerate(page):
            x, y = (i % COLS) * CELL_W, (i // COLS) * CELL_H
            img = Image.open(out_path(e)).convert("RGBA")
            img.thumbnail((CELL_W - 8, THUMB_H), Image.LANCZOS)
            bg = _checker(img.width, img.height)
            bg.alpha_composite(img)
            sheet.paste(bg, (x + (CELL_W - img.width) // 2, y + 4 + (THUMB_H - img.height) // 2))
            name = e["path"]
            while d.textlength(name, font=font) > CELL_W - 4:
                name = "…" + name[2:]
            d.text((x + CELL_W // 2, y + THUMB_H + 14), name, font=font, fill=(30, 30, 30, 255), anchor="mm")
        name = "contact-sheet.png" if n == 0 else "contact-sheet-%d.png" % (n + 1)
        sheet.convert("RGB").save(docs / name, format="PNG", optimize=True)
