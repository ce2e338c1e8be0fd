#!/usr/bin/env python3
"""Whether the pings a client sent keep its 2 s beat, judged from when the
server received them, whatever the load of the machine it ran on.

The client's ping timer runs on its fixed-step clock from its first frame in
the game: ping k is due 2k s after that. A ping goes out in the first frame
that starts after it is due, so a slow frame makes pings late, never early,
and a frame longer than 2 s sends every ping that fell due in it together;
the pings after it are back on their grid. So:

- the grid is pinned by the ping least late on it (its lateness is the
  smallest, and lateness is never negative);
- a ping more than a frame's worth late (2 s, plus the link's delay) must go
  out together with the ping after it: it was caught up, not shifted;
- the grid starts no later than the first in-game frame, or pings went
  missing at the start;
- and the judgement waits for enough pings over a long enough span, the last
  of them on its grid, so neither a slow start nor a slow moment decides it.

A client that pings every 1 s or every 3 s drifts off any 2 s grid by a
second a ping, and one that pings once never gives enough pings.

Run as a program, it checks its own judgement over a table of sessions."""
import sys
import unittest

INTERVAL = 2.0
# Enough pings, and a span of them that holds several periods whatever came
# out together at the start.
ENOUGH = 7
SPAN = (ENOUGH - 1) * INTERVAL
# A ping late by more than a frame's worth is late by more than the interval;
# the rest covers the link's delay under load.
LATE = INTERVAL + 0.5
# Pings sent in one frame reach the server within this of one another.
TOGETHER = 0.25
# How much after the first in-game frame the least late ping may fall on the
# grid: a frame's length under load, far less than one interval.
ANCHOR = 1.5


def judge(pings, entered):
    """None when `pings` (the server's times of receipt, in seconds, in
    order) keep the 2 s beat of a client that entered the game by `entered`
    (a time on the same clock, at or after its first in-game frame);
    otherwise what is wrong with them."""
    if len(pings) < ENOUGH or pings[-1] - pings[0] < SPAN:
        return (f"only {len(pings)} pings over {pings[-1] - pings[0] if pings else 0:.2f} s, "
                f"not yet {ENOUGH} over {SPAN:.0f} s")
    start = min(t - INTERVAL * k for k, t in enumerate(pings, 1))
    for k, t in enumerate(pings, 1):
        late = t - INTERVAL * k - start
        if late <= LATE:
            continue
        if k == len(pings) or pings[k] - t > TOGETHER:
            return (f"ping {k} is {late:.2f} s off the 2 s grid and was not sent with the "
                    f"next one: the pings do not keep a 2 s beat")
    if start - entered > ANCHOR:
        return (f"the 2 s grid of the pings starts {start - entered:.2f} s after the game was "
                f"entered: {(start - entered) // INTERVAL:.0f} or more pings went missing")
    return None


def session(entered, interval, count, stalls=(), first=None):
    """Receipt times of `count` pings of a client that pings every
    `interval` s from `entered`, with `stalls` as (from, to) spans in which
    no frame starts: what fell due in one goes out at its end, together.
    `first`, when given, is when the first ping is due instead."""
    due = [(first if first is not None else entered + interval) + interval * i for i in range(count)]
    sent = []
    for t in due:
        for begin, end in stalls:
            if begin <= t < end:
                t = end
        sent.append(t + 0.003)
    return sent


class JudgeTest(unittest.TestCase):
    def test_a_client_on_the_2_s_beat_passes_whatever_its_frames_take(self):
        cases = {
            "an idle machine": session(20.0, 2.0, ENOUGH),
            "the first frames stall 6 s, three pings go out at once": session(
                20.0, 2.0, 12, stalls=[(20.1, 26.3)]),
            "the first frames stall 3 s, the first ping is late": session(
                20.0, 2.0, 8, stalls=[(20.5, 23.1)]),
            "a stall of 4.5 s in the middle": session(20.0, 2.0, 9, stalls=[(25.5, 30.0)]),
            "every ping late by a slow frame, the grid set by one": [
                t + late for t, late in zip(session(20.0, 2.0, 8),
                                            [0.4, 0.9, 0.0, 1.2, 0.3, 0.8, 1.9, 0.1])],
            "the frame before the game's first was long, so the first ping is early": session(
                20.0, 2.0, 8, first=21.2),
            "many pings, two stalls": session(20.0, 2.0, 30, stalls=[(21.0, 25.0), (40.0, 41.9)]),
        }
        for name, pings in cases.items():
            with self.subTest(name):
                self.assertIsNone(judge(pings, 20.0))

    def test_a_client_off_the_2_s_beat_never_passes(self):
        """The test waits until the judgement passes, so no run of pings a
        faulty client sends may pass, however far it has got."""
        cases = {
            "every 1 s": (session(20.0, 1.0, 30), "2 s grid"),
            "every 1 s, slow start": (session(20.0, 1.0, 30, stalls=[(20.1, 25.0)]), "2 s grid"),
            "every 1 s, the first six sent together": (
                session(20.0, 1.0, 30, stalls=[(20.1, 26.5)]), "2 s grid"),
            "every 3 s": (session(20.0, 3.0, 20), "2 s grid"),
            "every 3 s, slow start": (session(20.0, 3.0, 20, stalls=[(20.1, 26.0)]), "2 s grid"),
            "every 3 s, the first five sent together": (
                session(20.0, 3.0, 20, stalls=[(20.1, 35.5)]), "2 s grid"),
            "every 1.5 s": (session(20.0, 1.5, 30), "2 s grid"),
            "every 2.5 s": (session(20.0, 2.5, 20), "2 s grid"),
            "once": ([22.0], "only 1 pings"),
            # The pings due in a stall until 27 s are dropped, not caught up.
            "the pings a stall swallowed are not sent": (
                [27.003] + session(20.0, 2.0, 20, first=28.0), "went missing"),
            "the first pings never went out": (session(20.0, 2.0, 20, first=26.0), "went missing"),
            "the last ping is far off the grid": (session(20.0, 2.0, 7)[:-1] + [37.0], "ping 7"),
        }
        for name, (pings, complaint) in cases.items():
            with self.subTest(name):
                for n in range(1, len(pings) + 1):
                    self.assertIsNotNone(judge(pings[:n], 20.0), f"passed after {n} pings")
                self.assertIn(complaint, judge(pings, 20.0))


if __name__ == "__main__":
    unittest.main()
