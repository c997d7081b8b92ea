#!/usr/bin/python3
"""How well Kestrane restores photographs blurred by Mirelle at a known focus amount.

Each evaluation photograph is blurred by Mirelle at focus amounts (doV0) 0.5, 1,
2, 5 and 10, without grain (doV2=0), and deblurred by Kestrane at the same
amount (keS0, every other key at its default), both through filterhost as a
user would run them. The textbook peer is scikit-image's `richardson_lucy` on
the blurred luminance, 32 iterations, clip=False, with the point-spread
function that Mirelle itself applies: a 16-bit impulse image blurred by Mirelle
at the same amount, normalised to sum 1.

For the blurred input, Kestrane and the peer the script reports the PSNR (full
scale 1) and the SSIM (scikit-image, 7 x 7 window, data range 1; its map
averaged over the region) of the luminance against the sharp original, over
the interior and, separately, over the band of 8 pixels along the image's
edges. The table gives the means over the photographs per focus amount, and
the interior gains of Kestrane and of the peer over the blurred input.

Run with Debian's interpreter from the repository (a build with its plug-ins is
needed):

    /usr/bin/python3 Projects/Kestrane/Benchmarks/restoration.py [--build build]
        [--photographs FOLDER] [--count 12] [--work FOLDER] [--jobs 3]

--count photographs are taken evenly spaced from the sorted evaluation set
(made by Benchmarks/Photographs/fetch.sh when missing), so that every source
of the set is represented. With --work the blurred copies and the measured
point-spread functions are kept there and reused by later runs (with another
--build, too: only Kestrane's outputs depend on it). The 12 default
photographs (up to 1024 x 1024 pixels) take about 4 minutes with 3 jobs on a
busy 8-core machine, and 3 minutes when --work already holds the blurred
copies.
"""
import argparse
import concurrent.futures
import os
import sys
import tempfile

import numpy as np
from PIL import Image
from skimage.metrics import structural_similarity
from skimage.restoration import richardson_lucy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Benchmarks",
                                "Photographs"))
import photoset  # noqa: E402

AMOUNTS = [0.5, 1.0, 2.0, 5.0, 10.0]
ITERATIONS = 32
BORDER = 8
METHODS = ["blurred", "Kestrane", "textbook"]


def blurred_path(work, photograph, amount):
    name = os.path.splitext(os.path.basename(photograph))[0]
    return os.path.join(work, f"{name}-mirelle-{amount:g}.png")


def blur(host, photograph, amount, target):
    """Mirelle at the amount without grain, unless the target was made before."""
    if not os.path.exists(target):
        host.run("Mirelle V2", photograph, target + ".part.png", {"doV0": amount, "doV2": 0}, ["--quiet"])
        os.replace(target + ".part.png", target)


def point_spread_function(host, work, amount):
    """Mirelle's point-spread function at the amount: the blur of a 16-bit impulse far from the
    image's edges, cut to its support and normalised to sum 1."""
    target = os.path.join(work, f"impulse-mirelle-{amount:g}.png")
    if not os.path.exists(target):
        half = int(np.ceil(4 * amount)) + 16
        impulse = np.zeros((2 * half + 1, 2 * half + 1), np.uint16)
        impulse[half, half] = 65535
        source = os.path.join(work, f"impulse-{amount:g}.png")
        Image.fromarray(impulse).save(source)
        blur(host, source, amount, target)
    psf = np.asarray(Image.open(target)).astype(np.float64)
    rows, columns = np.nonzero(psf)
    centre = psf.shape[0] // 2
    radius = max(np.abs(rows - centre).max(), np.abs(columns - centre).max())
    psf = psf[centre - radius:centre + radius + 1, centre - radius:centre + radius + 1]
    return psf / psf.sum()


def measures(restored, sharp):
    """PSNR and SSIM of restored against sharp over the interior and the border band."""
    band = np.ones(sharp.shape, bool)
    band[BORDER:-BORDER, BORDER:-BORDER] = False
    squared = (restored - sharp) ** 2
    _, similarity = structural_similarity(restored, sharp, data_range=1.0, full=True)

    def psnr(mask):
        return 10 * np.log10(1.0 / squared[mask].mean())

    return {"psnr interior": psnr(~band), "psnr border": psnr(band), "ssim interior": similarity[~band].mean(),
            "ssim border": similarity[band].mean()}


def evaluate(build, work, photograph, amount, psf):
    """The measures of the three methods on one photograph at one amount."""
    host = photoset.Filterhost(build)
    blurred = blurred_path(work, photograph, amount)
    blur(host, photograph, amount, blurred)
    with tempfile.TemporaryDirectory() as scratch:
        deblurred = os.path.join(scratch, "kestrane.png")
        host.run("Kestrane V2", blurred, deblurred, {"keS0": amount}, ["--quiet"])
        kestrane = photoset.luminance(deblurred)
    sharp = photoset.luminance(photograph)
    observed = photoset.luminance(blurred)
    textbook = richardson_lucy(observed, psf, num_iter=ITERATIONS, clip=False)
    return {method: measures(image, sharp)
            for method, image in zip(METHODS, [observed, kestrane, textbook])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=None, help="build folder with filterhost (default: build)")
    parser.add_argument("--photographs", default=None, help="folder of the evaluation photographs")
    parser.add_argument("--count", type=int, default=12, help="number of photographs (default 12)")
    parser.add_argument("--work", default=None, help="folder that keeps the blurred copies between runs")
    parser.add_argument("--jobs", type=int, default=3, help="runs at once (default 3)")
    options = parser.parse_args()

    everything = photoset.photographs(options.photographs)
    count = max(1, min(options.count, len(everything)))
    chosen = [everything[i * len(everything) // count] for i in range(count)]
    host = photoset.Filterhost(options.build)
    print(f"filterhost: {host.program}")
    print("photographs: " + ", ".join(os.path.splitext(os.path.basename(p))[0] for p in chosen))

    with tempfile.TemporaryDirectory() as temporary:
        work = options.work or temporary
        os.makedirs(work, exist_ok=True)
        psfs = {amount: point_spread_function(host, work, amount) for amount in AMOUNTS}
        with concurrent.futures.ProcessPoolExecutor(max_workers=options.jobs) as pool:
            futures = {(photograph, amount): pool.submit(evaluate, host.build, work, photograph, amount, psfs[amount])
                       for amount in AMOUNTS for photograph in chosen}
            results = {key: future.result() for key, future in futures.items()}

    print(f"\nLuminance against the sharp original, means over {count} photographs; "
          f"interior and the {BORDER}-pixel border band.")
    print("B blurred input, K Kestrane, T textbook (richardson_lucy, 32 iterations);"
          " gains: interior PSNR over the blurred input.\n")
    head = (f"{'focus':>5} | {'PSNR interior dB':^20} | {'PSNR border dB':^20} | {'SSIM interior':^20} | "
            f"{'SSIM border':^20} | {'gain dB':^13}")
    print(head)
    columns = "   B      K      T  "
    print(f"{'':>5} | {columns} | {columns} | {columns} | {columns} | {'   K      T':<13}")
    print("-" * len(head))
    for amount in AMOUNTS:
        row = [f"{amount:>5g}"]
        means = {}
        for measure, digits in [("psnr interior", 2), ("psnr border", 2), ("ssim interior", 4),
                                ("ssim border", 4)]:
            values = []
            for method in METHODS:
                mean = float(np.mean([results[(p, amount)][method][measure] for p in chosen]))
                means[(method, measure)] = mean
                values.append(f"{mean:6.{digits}f}")
            row.append(" ".join(values))
        gains = [means[(m, "psnr interior")] - means[("blurred", "psnr interior")] for m in METHODS[1:]]
        row.append(" ".join(f"{g:+6.2f}" for g in gains))
        print(" | ".join(row))


if __name__ == "__main__":
    main()
