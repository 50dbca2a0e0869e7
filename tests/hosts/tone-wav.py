"""The host checks' test signal, as a file a host reads and writes.

    tone-wav.py write FILE [SECONDS]   a 1 kHz tone, 16-bit stereo at 48 kHz, the channels at half
                                       and three eighths of full scale in opposite phase
    tone-wav.py same A B               exits 0 when the two files' samples are the same
"""
import math
import struct
import sys
import wave


def write(path, seconds=2.0):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(48000)
        w.writeframes(b"".join(struct.pack("<hh", int(16000 * math.sin(2 * math.pi * 1000 * n / 48000)),
                                           int(-12000 * math.sin(2 * math.pi * 1000 * n / 48000)))
                               for n in range(int(seconds * 48000))))


def same(a, b):
    frames = [wave.open(f).readframes(1 << 30) for f in (a, b)]
    return frames[0] == frames[1]


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "write":
        write(sys.argv[2], *(float(s) for s in sys.argv[3:4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "same":
        sys.exit(0 if same(sys.argv[2], sys.argv[3]) else 1)
    else:
        sys.exit(__doc__)
