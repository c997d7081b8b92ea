"""The evaluation photographs and the filters run on them through filterhost.

Shared by the scripts that measure the filters on photographs. Run them with
Debian's interpreter, /usr/bin/python3 (python3-numpy, python3-skimage).

    photographs(folder)          the photographs' paths, made by fetch.sh if missing
    Filterhost(build).run(...)   one filter run, with its own preferences folder
    luminance(path)              an image's luminance as floats in 0..1
"""
import os
import subprocess
import tempfile

import numpy as np
from skimage import io

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def photographs(folder=None):
    """Every evaluation photograph, sorted by name; fetch.sh makes the folder first."""
    args = ["bash", os.path.join(HERE, "fetch.sh")] + ([folder] if folder else [])
    folder = subprocess.run(args, check=True, stdout=subprocess.PIPE, text=True).stdout.strip().splitlines()[-1]
    return sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".png"))


class Filterhost:
    """Runs filterhost from a build folder, every run in a fresh preferences folder (no stored
    settings), with a fixed seed (repeatable grain) and the build's own plug-ins."""

    def __init__(self, build=None):
        self.build = os.path.abspath(build or os.path.join(ROOT, "build"))
        self.program = os.path.join(self.build, "Host", "Program", "filterhost")
        if not os.access(self.program, os.X_OK):
            raise SystemExit(f"no filterhost in {self.build}: build the project first")

    def run(self, filter_name, source, target, keys=None, extra=None):
        """Runs one filter; returns its standard error. Raises on a failed run."""
        with tempfile.TemporaryDirectory() as preferences:
            env = dict(os.environ, WENDALE_PREFERENCES_DIR=preferences, WENDALE_SEED="1")
            args = [self.program, "run", filter_name, source, target]
            args += [f"{k}={v}" for k, v in (keys or {}).items()] + list(extra or [])
            done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: exit {done.returncode}: {done.stderr.strip()}")
        return done.stderr


def luminance(path):
    """The image's luminance (Rec. 601 weights for RGB), floats in 0..1 of its full scale."""
    image = io.imread(path)
    scale = 65535.0 if image.dtype == np.uint16 else 255.0
    image = image.astype(np.float64) / scale
    if image.ndim == 3:
        image = image[..., :3] @ np.array([0.299, 0.587, 0.114])
    return image
