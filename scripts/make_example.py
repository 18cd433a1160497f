#!/usr/bin/env python3
"""Writes examples/ride.bin: a lift ride of about 7 m up, recorded by the logger.

Rest, a smooth rise to about 2.6 m/s, a coast, a mirrored brake, rest again;
interval code 10 (10.24 ms), exactly 512 records (2052 bytes). The output is
the same on every run.

A count of 512 is zero acceleration (gravity already taken off) and one count
is 0.13 g. The rest window, records 1 to 19, averages exactly 512, so the
evaluation's rest offset is zero and brake and rise cancel: the ride ends at
rest, a few metres up.
"""

import pathlib
import struct

INTERVAL_CODE = 10
RECORDS = 512

# Sensor noise of one count in the rest window, summing to zero.
REST_NOISE = [0, 1, 0, -1, 0, 0, 1, -1, 0, 0, 0, 1, 0, -1, 0, 1, -1, 0, 0]

# Counts above zero acceleration while the car speeds up: a ramp to 0.39 g and
# back. Braking is the same with the opposite sign.
PUSH = [1] * 10 + [2] * 20 + [3] * 40 + [2] * 20 + [1] * 10

REST_BEFORE = 60
COAST = 160


class Noise:
    """A small linear congruential generator: the file must not change."""

    def __init__(self, seed):
        self.state = seed

    def count(self):
        """-1, 0 or +1, mostly 0."""
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (0, 0, 0, 1, -1, 0, 1, -1)[self.state >> 28]


def z_offsets():
    noise = Noise(2052)
    rest_before = REST_NOISE + [noise.count() for _ in range(REST_BEFORE - len(REST_NOISE))]
    coast = [noise.count() for _ in range(COAST)]
    brake = [-c for c in PUSH]
    ride = rest_before + PUSH + coast + brake
    rest_after = [noise.count() for _ in range(RECORDS - len(ride))]
    return ride + rest_after


def main():
    lateral = Noise(4)
    data = bytearray([0, INTERVAL_CODE, 0, 0])
    for z in z_offsets():
        data += struct.pack(">HH", 512 + z, 512 + lateral.count())
    assert len(data) == 4 + 4 * RECORDS
    out = pathlib.Path(__file__).resolve().parent.parent / "examples" / "ride.bin"
    out.write_bytes(data)
    print(f"wrote {out} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
