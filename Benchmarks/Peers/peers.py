#!/usr/bin/python3
"""Reference implementations that users would otherwise pick, timed on the same image size.

Needs python3 with numpy, scipy and scikit-image from Debian's packages
(python3-numpy python3-scipy python3-skimage); run as root, the script installs
those that are missing with apt-get before it times anything. Run it with Debian's
interpreter, /usr/bin/python3 (another python3 on PATH may lack these modules).
The products' benchmarks run it from here, Benchmarks/Peers/peers.py.

Usage: peers.py NAME [--width W] [--height H] [--repeat N]
NAME is one of: orvane, quillon, mirelle, kestrane, all.
Prints one line per peer: '<name>: <seconds> s (<what it ran>)', the minimum over the repeats.
The input is random data of the given size (the run time does not depend on the content).
"""
import argparse, importlib.util, os, subprocess, sys, time

PACKAGES = {"numpy": "python3-numpy", "scipy": "python3-scipy", "skimage": "python3-skimage"}

def install_missing():
    """Installs the Debian packages of the modules that cannot be imported (as root only)."""
    missing = [package for module, package in PACKAGES.items() if importlib.util.find_spec(module) is None]
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit("peers.py: missing " + " ".join(missing) + "; install them with apt-get or run as root")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(["apt-get", "install", "-y", "-qq"] + missing, check=True, env=env)
    importlib.invalidate_caches()

install_missing()
import numpy as np

def disc(diameter):
    r = diameter / 2.0
    n = int(np.ceil(r))
    y, x = np.mgrid[-n:n + 1, -n:n + 1]
    k = (x * x + y * y <= r * r).astype(np.float32)
    return k / k.sum()

def orvane(h, w, rng):
    """Homomorphic filter of a grey image: log, FFT, Gaussian high-boost kernel, inverse FFT, exp."""
    img = rng.random((h, w)).astype(np.float32)
    def run():
        L = np.log(img + 1e-6)
        F = np.fft.rfft2(L)
        fy = np.fft.fftfreq(h)[:, None]
        fx = np.fft.rfftfreq(w)[None, :]
        K = 1 - 0.3 * np.exp(-(fx * fx + fy * fy) * (60.0 ** 2))
        return np.exp(np.fft.irfft2(F * K, s=L.shape))
    return run, "numpy homomorphic filter, grey"

def quillon(h, w, rng):
    """Wavelet shrinkage denoising of an RGB image (BayesShrink, YCbCr)."""
    from skimage import restoration
    rgb = rng.random((h, w, 3)).astype(np.float32)
    return (lambda: restoration.denoise_wavelet(rgb, channel_axis=-1, convert2ycbcr=True, rescale_sigma=True),
            "skimage denoise_wavelet BayesShrink, RGB")

def mirelle(h, w, rng):
    """Lens blur: FFT convolution of each RGB channel with a disc of diameter 24."""
    from scipy.signal import fftconvolve
    rgb = rng.random((h, w, 3)).astype(np.float32)
    psf = disc(24)
    return (lambda: [fftconvolve(rgb[:, :, c], psf, mode="same") for c in range(3)],
            "scipy fftconvolve, disc diameter 24, 3 channels")

def kestrane(h, w, rng):
    """Deconvolution: Richardson-Lucy, 32 iterations, disc of diameter 24, grey (luminance)."""
    from skimage import restoration
    img = rng.random((h, w)).astype(np.float32)
    psf = disc(24)
    return (lambda: restoration.richardson_lucy(img, psf, num_iter=32),
            "skimage richardson_lucy, 32 iterations, disc diameter 24, grey")

PEERS = {"orvane": orvane, "quillon": quillon, "mirelle": mirelle, "kestrane": kestrane}

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("name", choices=list(PEERS) + ["all"])
    ap.add_argument("--width", type=int, default=4000)
    ap.add_argument("--height", type=int, default=3000)
    ap.add_argument("--repeat", type=int, default=1)
    a = ap.parse_args()
    rng = np.random.default_rng(0)
    for name in (PEERS if a.name == "all" else [a.name]):
        run, what = PEERS[name](a.height, a.width, rng)
        best = float("inf")
        for _ in range(a.repeat):
            t0 = time.perf_counter(); run(); best = min(best, time.perf_counter() - t0)
        print(f"{name}: {best:.3f} s ({what}, {a.width}x{a.height})", flush=True)

if __name__ == "__main__":
    main()
