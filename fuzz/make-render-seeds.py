#!/usr/bin/env python3
"""Writes the RenderInput fuzz target's seeds: a short file of each format the render tool reads,
through the machine's libsndfile (ctypes; nothing else needed). Run from anywhere:
    fuzz/make-render-seeds.py [FOLDER]    (default: fuzz/corpus/RenderInput)
Each is a few hundredths of a second of a tone, so that the fuzzer starts from files that play."""
import ctypes
import math
import os
import sys

SFM_WRITE = 0x20

# (file name, container | encoding, channels, rate)
SEEDS = [
    ("wav-pcm16-stereo.wav", 0x010000 | 0x0002, 2, 48000),
    ("wav-ms-adpcm-mono.wav", 0x010000 | 0x0013, 1, 22050),
    ("wavex-float-stereo.wav", 0x130000 | 0x0006, 2, 44100),
    ("aiff-pcm24-mono.aiff", 0x020000 | 0x0003, 1, 48000),
    ("flac-pcm16-stereo.flac", 0x170000 | 0x0002, 2, 48000),
    ("ogg-vorbis-stereo.ogg", 0x200000 | 0x0060, 2, 44100),
    ("ogg-opus-mono.opus", 0x200000 | 0x0064, 1, 48000),
    ("mpeg-layer3-stereo.mp3", 0x230000 | 0x0082, 2, 44100),
    ("rf64-pcm16-stereo.wav", 0x220000 | 0x0002, 2, 48000),
    ("w64-pcm24-mono.w64", 0x0B0000 | 0x0003, 1, 96000),
    ("caf-alac16-stereo.caf", 0x180000 | 0x0070, 2, 48000),
    ("au-ulaw-mono.au", 0x030000 | 0x0010, 1, 8000),
    ("ircam-float-stereo.sf", 0x0A0000 | 0x0006, 2, 32000),
    ("nist-pcm16-mono.nist", 0x070000 | 0x0002, 1, 16000),
    ("mat5-double-mono.mat", 0x0D0000 | 0x0007, 1, 48000),
    ("voc-pcm16-mono.voc", 0x080000 | 0x0002, 1, 22050),
    ("xi-dpcm16-mono.xi", 0x0F0000 | 0x0051, 1, 44100),
    ("w64-gsm610-mono.w64", 0x0B0000 | 0x0020, 1, 8000),
]


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus", "RenderInput")
    os.makedirs(folder, exist_ok=True)
    sndfile = ctypes.CDLL("libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_writef_float.restype = ctypes.c_int64
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    sndfile.sf_strerror.restype = ctypes.c_char_p
    sndfile.sf_strerror.argtypes = [ctypes.c_void_p]

    for name, fmt, channels, rate in SEEDS:
        frames = rate // 40  # 25 ms
        samples = (ctypes.c_float * (frames * channels))()
        for n in range(frames):
            for c in range(channels):
                samples[n * channels + c] = 0.5 * math.sin(2 * math.pi * 1000.0 * (c + 1) * n / rate)
        info = SfInfo(0, rate, channels, fmt, 0, 0)
        path = os.path.join(folder, name)
        handle = sndfile.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
        if not handle:
            sys.exit("%s: %s" % (name, sndfile.sf_strerror(None).decode()))
        if sndfile.sf_writef_float(handle, samples, frames) != frames:
            sys.exit("%s: short write" % name)
        sndfile.sf_close(handle)
        print("%s: %d bytes" % (path, os.path.getsize(path)))


if __name__ == "__main__":
    main()
