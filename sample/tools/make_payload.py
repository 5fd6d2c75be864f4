#!/usr/bin/env python3
"""Assembles the sample payload folder.

    make_payload.py TEXT_DIR OUT_DIR

Every file of TEXT_DIR (setup.ini and the client's text files, committed in
their code pages with LF line ends) is copied into OUT_DIR with CR LF line
ends, as Windows tools write them. The pictures (about.bmp, the default
skin's icons2.bmp and logo.bmp, the two skin animations) and the eight
sounds are drawn and synthesised here. Everything uses integer arithmetic
or plain IEEE additions and multiplications only, so that the same sources
give the same bytes on every machine. OUT_DIR is emptied first; the
stand-in programs are added by the build afterwards.
"""
import os
import struct
import sys

# --------------------------------------------------------------------------
# Pictures: 24-bit Windows bitmaps (BITMAPINFOHEADER, BI_RGB, bottom-up rows
# padded to 4 bytes).


class Canvas:
    def __init__(self, width, height, colour=(255, 255, 255)):
        self.width = width
        self.height = height
        self.pixels = [list(colour) for _ in range(width * height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = list(colour)

    def get(self, x, y):
        return tuple(self.pixels[y * self.width + x])

    def rect(self, x0, y0, w, h, colour):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, colour)

    def vgradient(self, x0, y0, w, h, top, bottom):
        for y in range(h):
            c = tuple(top[i] + (bottom[i] - top[i]) * y // max(1, h - 1) for i in range(3))
            self.rect(x0, y0 + y, w, 1, c)

    def disc(self, cx, cy, r, colour):
        # Centre given in half pixels so that even sizes centre exactly.
        for y in range(self.height):
            for x in range(self.width):
                dx = 2 * x + 1 - cx
                dy = 2 * y + 1 - cy
                if dx * dx + dy * dy <= 4 * r * r:
                    self.set(x, y, colour)

    def ring(self, cx, cy, r_out, r_in, colour):
        for y in range(self.height):
            for x in range(self.width):
                dx = 2 * x + 1 - cx
                dy = 2 * y + 1 - cy
                d = dx * dx + dy * dy
                if 4 * r_in * r_in < d <= 4 * r_out * r_out:
                    self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        steps = max(dx, dy, 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i // steps
            y = y0 + (y1 - y0) * i // steps
            self.rect(x - thick // 2, y - thick // 2, thick, thick, colour)

    def text(self, x, y, text, colour, scale=1, spacing=1):
        for ch in text:
            glyph = FONT.get(ch, FONT[' '])
            for row, bits in enumerate(glyph):
                for col in range(5):
                    if bits & (0x10 >> col):
                        self.rect(x + col * scale, y + row * scale, scale, scale, colour)
            x += (5 + spacing) * scale
        return x

    def bitmap(self):
        row_bytes = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for x in range(self.width):
                r, g, b = self.pixels[y * self.width + x]
                row += bytes((b, g, r))
            row += b'\0' * (row_bytes - len(row))
            data += row
        header = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(data),
                             2835, 2835, 0, 0)
        file_header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 14 + 40)
        return file_header + header + bytes(data)


def text_width(text, scale=1, spacing=1):
    return len(text) * (5 + spacing) * scale - spacing * scale


# A 5 x 7 pixel font: one row per byte, bit 4 the leftmost pixel.
FONT = {
    ' ': [0, 0, 0, 0, 0, 0, 0],
    '.': [0, 0, 0, 0, 0, 0, 0x04],
    '-': [0, 0, 0, 0x1F, 0, 0, 0],
    'A': [0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11],
    'B': [0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E],
    'C': [0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E],
    'D': [0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E],
    'E': [0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F],
    'F': [0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10],
    'G': [0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F],
    'H': [0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11],
    'I': [0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E],
    'K': [0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11],
    'L': [0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F],
    'M': [0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11],
    'N': [0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11],
    'O': [0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    'P': [0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10],
    'R': [0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11],
    'S': [0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E],
    'T': [0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04],
    'U': [0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    'V': [0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04],
    'W': [0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A],
    'Y': [0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04],
    'Z': [0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F],
}

NAVY = (16, 38, 92)
TEAL = (0, 150, 170)
WHITE = (255, 255, 255)
ORANGE = (255, 150, 20)
GREEN = (40, 180, 60)
YELLOW = (240, 200, 30)
RED = (210, 40, 40)
GREY = (150, 150, 150)
DARK = (40, 40, 40)
MAGENTA = (255, 0, 255)  # the skins' transparent colour


def zemtar_mark(c, x, y, size, back, fore):
    """The product mark: a disc with a bold Z and an orange speech tail."""
    c.disc(2 * x + size, 2 * y + size, size // 2, back)
    c.line(x + size // 2 - 2, y + size - 4, x + size // 4, y + size + 1, ORANGE, 3)
    m = size // 4
    thick = max(2, size // 8)
    c.rect(x + m, y + m, size - 2 * m, thick, fore)
    c.rect(x + m, y + size - m - thick, size - 2 * m, thick, fore)
    c.line(x + size - m - thick // 2 - 1, y + m + thick, x + m + thick // 2, y + size - m - thick, fore, thick)


def about_bitmap():
    # 120 x 72 pixels: fits the banner panel (134 dialog units, about 200
    # pixels) with room on both sides, and leaves the text below room.
    c = Canvas(120, 72)
    c.vgradient(0, 0, 120, 72, NAVY, TEAL)
    c.rect(0, 70, 120, 2, ORANGE)
    zemtar_mark(c, 6, 10, 36, WHITE, NAVY)
    c.text(46, 16, 'ZEMTAR', WHITE, scale=2, spacing=1)
    c.text(48, 36, 'MESSENGER', (200, 235, 240), scale=1, spacing=1)
    c.text(48, 50, 'SETUP', ORANGE, scale=1, spacing=1)
    return c.bitmap()


def icons_bitmap():
    # The default skin's status icons: eight 16 x 16 cells, magenta is
    # transparent. Online, away, busy, offline, message, contact, group,
    # settings.
    c = Canvas(128, 16, MAGENTA)
    for i, colour in enumerate((GREEN, YELLOW, RED, GREY)):
        c.disc(2 * (16 * i + 8), 16, 6, DARK)
        c.disc(2 * (16 * i + 8), 16, 5, colour)
        c.rect(16 * i + 5, 5, 2, 2, WHITE)
    x = 64  # envelope
    c.rect(x + 2, 4, 12, 9, DARK)
    c.rect(x + 3, 5, 10, 7, WHITE)
    c.line(x + 3, 5, x + 8, 9, DARK)
    c.line(x + 12, 5, x + 8, 9, DARK)
    x = 80  # contact
    c.disc(2 * (x + 8), 11, 3, NAVY)
    c.rect(x + 3, 10, 10, 5, NAVY)
    x = 96  # group
    c.disc(2 * (x + 5), 11, 2, NAVY)
    c.disc(2 * (x + 11), 11, 2, TEAL)
    c.rect(x + 2, 9, 6, 5, NAVY)
    c.rect(x + 8, 9, 6, 5, TEAL)
    x = 112  # settings: a cog
    c.disc(2 * (x + 8), 16, 6, GREY)
    for dx, dy in ((0, -7), (0, 6), (-7, 0), (6, 0)):
        c.rect(x + 7 + dx, 7 + dy, 2, 2, GREY)
    c.disc(2 * (x + 8), 16, 2, MAGENTA)
    return c.bitmap()


def logo_bitmap():
    # The default skin's title logo: 96 x 32.
    c = Canvas(96, 32)
    c.vgradient(0, 0, 96, 32, (235, 245, 250), WHITE)
    zemtar_mark(c, 2, 2, 26, NAVY, WHITE)
    c.text(34, 9, 'ZEMTAR', NAVY, scale=2, spacing=1)
    return c.bitmap()


def bicho_default_bitmap():
    # The mascot: four 32 x 32 frames (eyes open, blink, look aside, call).
    c = Canvas(128, 32, MAGENTA)
    for f in range(4):
        x = 32 * f
        c.disc(2 * (x + 16), 2 * 18, 12, (60, 170, 80))
        c.disc(2 * (x + 16), 2 * 18, 10, (90, 200, 110))
        c.line(x + 11, 7, x + 8, 2, DARK)
        c.line(x + 21, 7, x + 24, 2, DARK)
        for ex in (11, 21):
            if f == 1:
                c.rect(x + ex - 3, 15, 6, 1, DARK)
            else:
                c.disc(2 * (x + ex), 2 * 15, 3, WHITE)
                shift = 2 if f == 2 else 0
                c.disc(2 * (x + ex + shift), 2 * 15, 1, DARK)
        if f == 3:
            c.disc(2 * (x + 16), 2 * 24, 3, DARK)
        else:
            c.rect(x + 13, 23, 6, 1, DARK)
    return c.bitmap()


def bicho_zemtar_bitmap():
    # The product mark turning: four 32 x 32 frames.
    c = Canvas(128, 32, MAGENTA)
    widths = (24, 12, 2, 12)
    for f, w in enumerate(widths):
        x = 32 * f
        left = x + 16 - w // 2
        c.rect(left, 4, w, 24, NAVY)
        if w > 4:
            c.rect(left + 2, 8, w - 4, 3, WHITE)
            c.rect(left + 2, 21, w - 4, 3, WHITE)
            c.line(left + w - 4, 11, left + 3, 20, WHITE, 3 if w > 12 else 2)
    return c.bitmap()


# --------------------------------------------------------------------------
# Sounds: 8-bit mono PCM WAV at 22050 Hz.

RATE = 22050
TWO_PI = 6.283185307179586


def sine(phase):
    """sin(phase) for any phase, from a Taylor polynomial (plain arithmetic)."""
    turns = phase / TWO_PI
    phase -= TWO_PI * int(turns - (1 if turns < 0 else 0))  # now in [0, 2 pi)
    sign = 1.0
    if phase > 3.141592653589793:
        phase -= 3.141592653589793
        sign = -1.0
    if phase > 1.5707963267948966:
        phase = 3.141592653589793 - phase
    p2 = phase * phase
    term = phase
    total = phase
    for n in range(1, 8):
        term *= -p2 / ((2 * n) * (2 * n + 1))
        total += term
    return sign * total


def tone_samples(notes, volume=0.6):
    """notes: (frequency Hz or 0 for rest, milliseconds) in order."""
    out = []
    for freq, ms in notes:
        n = RATE * ms // 1000
        attack = max(1, RATE * 5 // 1000)
        for i in range(n):
            env = min(1.0, i / attack) * (1.0 - i / n)
            v = 0.0
            if freq:
                ph = TWO_PI * freq * i / RATE
                v = sine(ph) + 0.3 * sine(2 * ph)
            out.append(volume * env * v / 1.3)
    return out


def noise_click(ms, volume=0.5):
    # A short decaying click from a fixed linear-congruential sequence.
    n = RATE * ms // 1000
    seed = 12345
    out = []
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(volume * (1.0 - i / n) ** 3 * ((seed >> 16) / 16384.0 - 1.0))
    return out


def wav(samples):
    data = bytes(max(0, min(255, int(128 + 127 * s))) for s in samples)
    fmt = struct.pack('<HHIIHH', 1, 1, RATE, RATE, 1, 8)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    if len(data) % 2:
        body += b'\0'
    return b'RIFF' + struct.pack('<I', len(body)) + body


SOUNDS = {
    'connect.wav': [(523, 90), (659, 90), (784, 160)],
    'error.wav': [(196, 180), (0, 40), (185, 260)],
    'msg_hi.wav': [(1319, 70), (1760, 140)],
    'msg_lo.wav': [(659, 90), (440, 160)],
    'notice.wav': [(880, 120), (0, 60), (880, 120)],
    'online.wav': [(392, 80), (523, 80), (659, 80), (1047, 200)],
    'remind.wav': [(988, 80), (0, 80), (988, 80), (0, 80), (988, 80)],
}


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make_payload.py TEXT_DIR OUT_DIR')
    text_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for name in os.listdir(out_dir):
        path = os.path.join(out_dir, name)
        if os.path.isfile(path) or os.path.islink(path):
            os.remove(path)
        else:
            sys.exit(f'make_payload.py: {path} is a folder; the payload folder is flat')

    def put(name, data):
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(data)

    for name in sorted(os.listdir(text_dir)):
        with open(os.path.join(text_dir, name), 'rb') as f:
            data = f.read()
        put(name, data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n'))

    put('about.bmp', about_bitmap())
    put('icons2.bmp', icons_bitmap())
    put('logo.bmp', logo_bitmap())
    put('bicho_default.bmp', bicho_default_bitmap())
    put('bicho_zemtar.bmp', bicho_zemtar_bitmap())
    for name, notes in SOUNDS.items():
        put(name, wav(tone_samples(notes)))
    put('tracker.wav', wav(noise_click(40) + tone_samples([(1568, 50)], 0.4)))


if __name__ == '__main__':
    main()
