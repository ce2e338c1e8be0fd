"""Reading what the client drew: a screenshot as rows of RGB pixels, and the
measures the play session checks regions of it by (a mean colour, the share
of pixels near a colour, the right end of a run of a colour). Regions are
(x, y, width, height) in window pixels and are clipped to the picture.
Standard library only; ImageMagick's convert turns any screenshot into raw
RGB bytes."""
import subprocess


class Picture:
    """A screenshot's pixels, row-major, three bytes each."""

    def __init__(self, path):
        self.path = path
        size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path],
                              check=True, capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"],
                                   check=True, capture_output=True).stdout
        if len(self.data) != self.width * self.height * 3:
            raise ValueError(f"{path}: {len(self.data)} bytes for {self.width}x{self.height}")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def pixels(self, region):
        """Every (x, y, (r, g, b)) of `region`."""
        x0, y0, w, h = region
        x1, y1 = min(x0 + w, self.width), min(y0 + h, self.height)
        for y in range(max(y0, 0), y1):
            for x in range(max(x0, 0), x1):
                yield x, y, self.pixel(x, y)

    def mean(self, region):
        """The mean colour of `region` as integers (r, g, b)."""
        total, n = [0, 0, 0], 0
        for _, _, rgb in self.pixels(region):
            for c in range(3):
                total[c] += rgb[c]
            n += 1
        if n == 0:
            raise ValueError(f"the region {region} lies outside the {self.width}x{self.height} picture")
        return tuple(t // n for t in total)

    def share_near(self, region, colour, tolerance=40):
        """The share (0..1) of the pixels of `region` within `tolerance` of
        `colour` on every channel."""
        near, n = 0, 0
        for _, _, rgb in self.pixels(region):
            n += 1
            near += is_near(rgb, colour, tolerance)
        return near / n if n else 0.0

    def count_near(self, region, colour, tolerance=40):
        return sum(is_near(rgb, colour, tolerance) for _, _, rgb in self.pixels(region))

    def rows_with(self, region, colour, tolerance=40, at_least=1):
        """The rows (y) of `region` that hold at least `at_least` pixels near `colour`."""
        counts = {}
        for _, y, rgb in self.pixels(region):
            if is_near(rgb, colour, tolerance):
                counts[y] = counts.get(y, 0) + 1
        return sorted(y for y, c in counts.items() if c >= at_least)

    def bounds(self, region, colour, tolerance=40):
        """(left, top, right, bottom), inclusive, of the pixels of `region`
        near `colour`; None without one."""
        points = [(x, y) for x, y, rgb in self.pixels(region) if is_near(rgb, colour, tolerance)]
        if not points:
            return None
        xs, ys = [x for x, _ in points], [y for _, y in points]
        return min(xs), min(ys), max(xs), max(ys)

    def span(self, region, colour, tolerance=40):
        """(leftmost x, rightmost x) of the pixels of `region` near `colour`; None without one."""
        xs = [x for x, _, rgb in self.pixels(region) if is_near(rgb, colour, tolerance)]
        return (min(xs), max(xs)) if xs else None

    def rightmost(self, region, colour, tolerance=40):
        """The largest x in `region` of a pixel near `colour`; None without one."""
        found = None
        for x, _, rgb in self.pixels(region):
            if is_near(rgb, colour, tolerance) and (found is None or x > found):
                found = x
        return found


def is_near(rgb, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, colour))


def distance(a, b):
    """The Euclidean distance between two colours."""
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5
