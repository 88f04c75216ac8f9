"""RGB pictures of the screen: read (PPM from `import`, PNG files), compare, save as PNG.

Pure Python (zlib and struct only). Colours are (r, g, b) tuples of 0..255.
"""

import struct
import zlib


def close(a, b, tolerance=12):
    """True when two colours differ by at most tolerance in every channel."""
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def hex_colour(text):
    """"#rrggbb" -> (r, g, b)."""
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


class Image:
    """An RGB picture; (x, y) are relative to its top-left corner at (left, top) on screen."""

    def __init__(self, width, height, rgb, left=0, top=0):
        if len(rgb) != width * height * 3:
            raise ValueError("pixel data does not match the size")
        self.width, self.height = width, height
        self.rgb = bytes(rgb)
        self.left, self.top = left, top

    # -- reading ------------------------------------------------------------------------

    @classmethod
    def from_ppm(cls, data, left=0, top=0):
        """A binary PPM (P6, maxval 255), as `import ... ppm:-` writes it."""
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maxval != 255:
            raise ValueError("not an 8-bit binary PPM")
        pos += 1
        return cls(width, height, data[pos:pos + width * height * 3], left, top)

    @classmethod
    def from_png(cls, path):
        """An 8-bit, non-interlaced PNG (grey, RGB, grey+alpha or RGBA; alpha dropped)."""
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path}: not a PNG file")
        pos, idat, header, palette = 8, [], None, None
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"PLTE":
                palette = body
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                break
        width, height, depth, colour_type, _, _, interlace = header
        if depth != 8 or interlace:
            raise ValueError(f"{path}: only 8-bit non-interlaced PNG files are read")
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
        raw = zlib.decompress(b"".join(idat))
        rows = _unfilter(raw, width * channels, height, channels)
        out = bytearray()
        for row in rows:
            if colour_type == 2:
                out += row
            elif colour_type == 6:
                for i in range(0, len(row), 4):
                    out += row[i:i + 3]
            elif colour_type == 3:
                for index in row:
                    out += palette[index * 3:index * 3 + 3]
            else:
                for i in range(0, len(row), channels):
                    out += bytes((row[i],)) * 3
        return cls(width, height, out)

    # -- pixels ------------------------------------------------------------------------

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def at_screen(self, x, y):
        """The pixel at screen position (x, y)."""
        return self.pixel(x - self.left, y - self.top)

    def find_run(self, colour, length, tolerance=12):
        """(x, y) where the first horizontal run of length pixels of colour starts, or None.

        Rows are searched top to bottom, each left to right.
        """
        pattern = bytes(colour) * length
        stride, pos = self.width * 3, 0
        while True:
            # Exact colours first, at the speed of bytes.find.
            pos = self.rgb.find(pattern, pos)
            if pos < 0:
                break
            x, y = (pos % stride) // 3, pos // stride
            if pos % 3 == 0 and x + length <= self.width:
                exact = (x, y)
                break
            pos += 1
        else:
            exact = None
        if pos >= 0 and exact is not None and tolerance == 0:
            return exact
        # Tolerant search, stopping at the exact hit's row at the latest.
        last_row = exact[1] if pos >= 0 and exact is not None else self.height - 1
        for y in range(0, last_row + 1):
            run = 0
            row = self.rgb[y * stride:(y + 1) * stride]
            for x in range(self.width):
                i = x * 3
                if (abs(row[i] - colour[0]) <= tolerance and abs(row[i + 1] - colour[1]) <= tolerance
                        and abs(row[i + 2] - colour[2]) <= tolerance):
                    run += 1
                    if run >= length:
                        return (x - length + 1, y)
                else:
                    run = 0
        return None

    def crop(self, x, y, width, height):
        """A part of the picture; x, y relative to this picture."""
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + width), min(self.height, y + height)
        rows = [self.rgb[(r * self.width + x0) * 3:(r * self.width + x1) * 3]
                for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows), self.left + x0, self.top + y0)

    def fraction(self, colour, tolerance=12):
        """The share of pixels close to colour (0.0 .. 1.0)."""
        if not self.width or not self.height:
            return 0.0
        hits, rgb = 0, self.rgb
        lo = [c - tolerance for c in colour]
        hi = [c + tolerance for c in colour]
        for i in range(0, len(rgb), 3):
            if lo[0] <= rgb[i] <= hi[0] and lo[1] <= rgb[i + 1] <= hi[1] and lo[2] <= rgb[i + 2] <= hi[2]:
                hits += 1
        return hits / (self.width * self.height)

    def difference(self, other, tolerance=8):
        """The share of pixels that differ by more than tolerance in some channel.

        Both pictures must have the same size.
        """
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("pictures of different sizes")
        if self.rgb == other.rgb:
            return 0.0
        stride, differing = self.width * 3, 0
        for r in range(self.height):
            a = self.rgb[r * stride:(r + 1) * stride]
            b = other.rgb[r * stride:(r + 1) * stride]
            if a == b:
                continue
            for i in range(0, stride, 3):
                if (abs(a[i] - b[i]) > tolerance or abs(a[i + 1] - b[i + 1]) > tolerance
                        or abs(a[i + 2] - b[i + 2]) > tolerance):
                    differing += 1
        return differing / (self.width * self.height)

    def differing_rows(self, other, tolerance=8):
        """Indices of the rows where the pictures (of one size) differ."""
        rows, stride = [], self.width * 3
        for r in range(self.height):
            a = self.rgb[r * stride:(r + 1) * stride]
            b = other.rgb[r * stride:(r + 1) * stride]
            if a != b and any(abs(p - q) > tolerance for p, q in zip(a, b)):
                rows.append(r)
        return rows

    # -- writing ----------------------------------------------------------------------

    def save_png(self, path):
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.rgb[r * stride:(r + 1) * stride] for r in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))
        return path


def _unfilter(raw, stride, height, bpp):
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        prev = line
    return rows
