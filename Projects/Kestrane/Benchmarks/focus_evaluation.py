#!/usr/bin/python3
"""Kestrane's automatic focus estimate on the evaluation photographs.

Each photograph is estimated as it is and blurred by Mirelle at known amounts,
in two optical models, every run through filterhost as a user would run it:
  disc model:   no camera data; Mirelle at 0.5, 0.8, 1.1 and 1.4; Kestrane is
                given the pixel size keS3=5e-6, which it needs to estimate;
  camera model: a copy of the photograph whose EXIF block says f/2.8, with the
                pixel size 5 micrometres given to both filters (doV3, keS3):
                Mirelle at 0.6, 1.0, 1.4, 1.8 and 2.2.
Images stay 8-bit, Mirelle adds no grain, and Kestrane runs with keS4=2
(automatic focus, centre-weighted over the whole image). The amount it read is
taken from its --record file; it is given keS0=40, which the estimate never
reaches, so a recorded 40 means that nothing was read.

Prints one row per photograph and the summary figures. Run with Debian's
interpreter from the repository (a build with its plug-ins is needed):

    /usr/bin/python3 Projects/Kestrane/Benchmarks/focus_evaluation.py [--build build]
        [--photographs FOLDER] [--work FOLDER] [--jobs 3]

The photographs are made by Benchmarks/Photographs/fetch.sh when missing. With
--work the blurred copies are kept there and reused by the next run.
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import struct
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Benchmarks",
                                "Photographs"))
import photoset  # noqa: E402

DISC_AMOUNTS = [0.5, 0.8, 1.1, 1.4]
CAMERA_AMOUNTS = [0.6, 1.0, 1.4, 1.8, 2.2]
PIXEL_SIZE = "5e-6"
F_NUMBER = (28, 10)
NO_READING_SENTINEL = 40.0
# The estimate searches disc widths up to 1.5 pixels (a focus amount of 1.5)
# and diffraction defocus up to 2 wavelengths, 2 x 40 / M with the camera (M
# the diffraction model's largest focus amount, (((2 x 40 x 5 / 2.5 x 0.5) - 12)
# / 2.8 - 0.9) / 0.9 at 5 micrometres and f/2.8).
CAMERA_M = (((2 * 40 * 5 / 2.5 * 0.5) - 12) / 2.8 - 0.9) / 0.9
CEILING = {"disc": 1.5, "camera": 2.0 * 40 / CAMERA_M}
# A reading within 3% of the ceiling sits at the top of the search range.
AT_CEILING = 0.97
NEAR = 0.2
SHARP = 0.6


def camera_exif():
    """A little-endian EXIF block: IFD0 with Make and the Exif pointer, the Exif IFD with FNumber."""
    make = b"Evaluation\0"
    ifd0_at = 8
    exif_at = ifd0_at + 2 + 2 * 12 + 4
    make_at = exif_at + 2 + 12 + 4
    rational_at = make_at + len(make)
    block = b"II*\0" + struct.pack("<I", ifd0_at)
    block += struct.pack("<H", 2) + struct.pack("<HHII", 0x010F, 2, len(make), make_at)
    block += struct.pack("<HHII", 0x8769, 4, 1, exif_at) + struct.pack("<I", 0)
    block += struct.pack("<H", 1) + struct.pack("<HHII", 0x829D, 5, 1, rational_at) + struct.pack("<I", 0)
    return block + make + struct.pack("<II", *F_NUMBER)


def prepare(host, photograph, work):
    """The photograph's inputs of both models: {(model, amount or 0): path}."""
    name = os.path.splitext(os.path.basename(photograph))[0]
    camera = os.path.join(work, f"{name}-camera.png")
    if not os.path.exists(camera):
        with Image.open(photograph) as image:
            image.save(camera + ".part.png", exif=camera_exif())
        os.replace(camera + ".part.png", camera)
    inputs = {("disc", 0.0): photograph, ("camera", 0.0): camera}
    for model, source, amounts in (("disc", photograph, DISC_AMOUNTS), ("camera", camera, CAMERA_AMOUNTS)):
        for amount in amounts:
            blurred = os.path.join(work, f"{name}-{model}-{amount}.png")
            if not os.path.exists(blurred):
                host.run("Mirelle V2", source, blurred + ".part.png",
                         {"doV0": amount, "doV2": 0, "doV3": PIXEL_SIZE}, ["--quiet"])
                os.replace(blurred + ".part.png", blurred)
            inputs[(model, amount)] = blurred
    return inputs


def estimate(host, source):
    """The focus amount Kestrane's automatic focus reads, None when it reads nothing."""
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "record.txt")
        host.run("Kestrane V2", source, os.path.join(folder, "out.png"),
                 {"keS0": NO_READING_SENTINEL, "keS3": PIXEL_SIZE, "keS4": 2}, ["--quiet", "--record", record])
        with open(record) as lines:
            focus = next(float(m.group(1)) for m in map(re.compile(r"keS0 float (\S+)").match, lines) if m)
    return None if focus == NO_READING_SENTINEL else focus


def cell(reading):
    return "   -  " if reading is None else f"{reading:6.3f}"


def summary(results, photographs):
    """The summary lines over {(photograph, model, amount): reading}."""
    lines = []
    for model, amounts in (("disc", DISC_AMOUNTS), ("camera", CAMERA_AMOUNTS)):
        sharp = [results[(p, model, 0.0)] for p in photographs]
        read = [r for r in sharp if r is not None]
        top = sum(r >= AT_CEILING * CEILING[model] for r in read)
        low = sum(r <= SHARP for r in read)
        lines.append(f"{model} model, unblurred ({len(sharp)}): at the top of the search range "
                     f"(>= {AT_CEILING * CEILING[model]:.2f}) {top} ({top / len(sharp):.0%}); "
                     f"reading <= {SHARP} {low} ({low / len(sharp):.0%}); no reading {len(sharp) - len(read)}")
        near_all = total_all = missing_all = 0
        for amount in amounts:
            readings = [results[(p, model, amount)] for p in photographs]
            read = [r for r in readings if r is not None]
            near = sum(abs(r - amount) <= NEAR + 1e-9 for r in read)
            errors = [r - amount for r in read]
            median = f"{statistics.median(errors):+.2f}" if errors else "  -  "
            largest = f"{max(errors, key=abs):+.2f}" if errors else "  -  "
            lines.append(f"  blurred at {amount}: within {NEAR} {near} of {len(readings)}, no reading "
                         f"{len(readings) - len(read)}, median error {median}, largest {largest}")
            near_all += near
            total_all += len(readings)
            missing_all += len(readings) - len(read)
        lines.append(f"{model} model, blurred ({total_all}): within {NEAR} of the true amount {near_all} "
                     f"({near_all / total_all:.0%}); no reading {missing_all}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", help="the build folder (default: build)")
    parser.add_argument("--photographs", help="the photographs' folder (default: build/photographs)")
    parser.add_argument("--work", help="keep the blurred copies in this folder and reuse them")
    parser.add_argument("--jobs", type=int, default=3, help="filter runs at once (default 3)")
    args = parser.parse_args()

    host = photoset.Filterhost(args.build)
    photographs = photoset.photographs(args.photographs)
    with tempfile.TemporaryDirectory() as temporary:
        work = args.work or temporary
        os.makedirs(work, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            inputs = dict(zip(photographs, pool.map(lambda p: prepare(host, p, work), photographs)))
            jobs = [(p, model, amount, source) for p in photographs for (model, amount), source in inputs[p].items()]
            readings = pool.map(lambda job: estimate(host, job[3]), jobs)
            results = {(p, model, amount): r for (p, model, amount, _), r in zip(jobs, readings)}

    names = {p: os.path.splitext(os.path.basename(p))[0] for p in photographs}
    width = max(len(n) for n in names.values())
    print(f"{'':{width}}  {'disc model':^34} | {'camera model (5 micrometres, f/2.8)':^41}")
    print(f"{'photograph':{width}}  " + " ".join(f"{a:6.1f}" for a in [0.0] + DISC_AMOUNTS) + " | " +
          " ".join(f"{a:6.1f}" for a in [0.0] + CAMERA_AMOUNTS))
    for p in photographs:
        print(f"{names[p]:{width}}  " + " ".join(cell(results[(p, "disc", a)]) for a in [0.0] + DISC_AMOUNTS) +
              " | " + " ".join(cell(results[(p, "camera", a)]) for a in [0.0] + CAMERA_AMOUNTS))
    print("(- : no reading)")
    print()
    print("\n".join(summary(results, photographs)))


if __name__ == "__main__":
    main()
