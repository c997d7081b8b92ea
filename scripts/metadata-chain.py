#!/usr/bin/env python3
"""Shows what a chain through filterhost's three formats keeps of each
photograph's metadata.

Each photograph goes through the example filter ("Negative V2", which keeps the
image's size) at its defaults three times, each step from the previous output,
through the two other formats and back to its own: a JPEG to TIFF, to PNG, to
JPEG; a PNG to TIFF, to JPEG, to PNG; a TIFF to PNG, to JPEG, to TIFF. It also
goes once straight into each format but the chain's first (a JPEG to PNG and to
JPEG, ...), so that what an output of each format keeps of it is seen before a
TIFF leaves out its maker note. `exiftool -a -u -G0:1 -s -b` of the input and of
the chain's final file, and of the input and each straight output, are compared
tag by tag: the script prints per file the tags lost and the tags whose value
changed (binary values by their bytes), a summary line per file and a total. The
print resolution is compared as a reader prints at it (the EXIF's, else the JFIF
header's, a PNG's pHYs or, where the file states none of these, that of
Photoshop's image resources), and the resources' own resolution must state the
same as the output's. exiv2 (`exiv2 -PXk`, the most used XMP library's reading)
must read the XMP of every output, the chain's steps too, with as many properties
as it reads in the input's (a JPEG's extended XMP, which exiv2 does not take, read
as a packet of its own). The script exits 1 when anything outside the README's
stated exceptions (EXCEPTIONS below) is lost or changed, or exiv2 reads an output
otherwise, 2 when it cannot run.

Usage:
  scripts/metadata-chain.py PROGRAM [photograph or folder ...] [--hard] [--others]
      [--cameras] [--filter NAME] [--keep FOLDER]

PROGRAM is filterhost or a build folder. The photographs are the JPEG, PNG and
TIFF files given, and with --hard a set of files made from Samples/sample.jpg
with exiftool, each holding metadata that is easily lost or that the program
makes agree, and one holding other makers' segments that no output carries
(see make_hard_files);
with --others PNG and TIFF copies of the samples and of those files as other
programs write them, by ImageMagick (`convert`) and by exiftool (the metadata
copied into a PNG or TIFF of the image alone, see make_other_files); with --cameras the
camera photographs among Debian's mate-backgrounds, and the camera JPEGs of
Debian's golang-github-rwcarlsen-goexif-dev (one complete photograph, and the
metadata of many cameras, whose image data the package cuts off, put in front
of the sample's image data). The packages are downloaded, not installed. With no photograph,
--hard, --others or --cameras given: Samples/*.jpg, --hard, --others and --cameras. --keep
keeps the files made and every intermediate file in FOLDER. Needs exiftool (Debian's
libimage-exiftool-perl), exiv2 (exiv2) and, for --others, ImageMagick (imagemagick),
installed here when missing and run as root.
"""

import argparse
import base64
import collections
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# What the chain may lose or change, as the README states it: "group0:group1:Tag"
# (exiftool -G0:1) matched as a whole by each expression, with the reason, and where not
# for every file the formats it holds for: the input's, or with "through" any of the
# formats the metadata went through (the input's, each step's).
EXCEPTIONS = [
    (r"ExifTool:.*", "exiftool's own version and messages"),
    (r"File:System:.*", "the file system's name, folder, size, dates and permissions"),
    (r"File:.*", "the file's type, size and JPEG encoding, and a JPEG comment (COM), which no output carries"),
    (r"Composite:.*", "exiftool's composite tags, computed from the others"),
    (r"JFIF:.*", "the final JPEG's JFIF header; its density is compared as the print resolution"),
    (r"APP14:.*", "Adobe's colour-transform flags of the JPEG encoding"),
    (r"(APP\d+|MPF|Ducky|Meta|FlashPix):.*|MakerNotes:CIFF:.*",
     "a JPEG's other application segments (multi-picture, a maker's such as APP3 and APP12, Ducky, an "
     "old camera's CIFF data), which describe or hold pictures the output does not"),
    (r"EXIF:IFD1:.*", "the EXIF thumbnail and its directory, left out"),
    (r"Photoshop:PhotoshopThumbnail", "Photoshop's thumbnail resource, left out"),
    (r"MakerNotes:[^:]+:PreviewImage",
     "the preview of the unfiltered picture in a maker note or its preview directory, overwritten with zeros"),
    (r"MakerNotes:[^:]+:PreviewImageStart", "where that preview lies in the file, which moves with what is before it"),
    (r"MakerNotes:.*|EXIF:ExifIFD:MakerNote.*",
     "the camera's maker note, which a TIFF output leaves out, and every output of a TIFF", {"tif"}, "through"),
    (r"EXIF:IFD0:(ImageWidth|ImageHeight|BitsPerSample|Compression|PhotometricInterpretation"
     r"|SamplesPerPixel|PlanarConfiguration|StripOffsets|RowsPerStrip|StripByteCounts"
     r"|YCbCrSubSampling|YCbCrPositioning|FillOrder|Predictor|SampleFormat|ExtraSamples"
     r"|TileWidth|TileLength|TileOffsets|TileByteCounts)",
     "the layout of the input's own image data, which each output writes for its own"),
    (r"PNG:PNG-pHYs:.*", "a PNG's pHYs chunk, compared as the print resolution"),
    (r"PNG:(?!RawProfileType).*",
     "a PNG's header and its own chunks of other kinds (gamma, chromaticities, background colour, "
     "modification time, the ICC profile's name) and text chunks of other keywords (such as the "
     "dates and properties ImageMagick writes), which no output carries"),
    (r"PNG:RawProfileTypeApp1",
     "ImageMagick's raw profile of a JPEG's other APP1 segments, whose extended XMP an output holds "
     "joined to its packet"),
    (r"PNG:RawProfileTypeApp([02-9]|1\d)",
     "ImageMagick's raw profiles of a JPEG's other application segments (a maker's APP3, APP12), which "
     "no output carries, as it carries none of the segments"),
    (r"Photoshop:IPTCDigest", "a TIFF's IPTC digest, made that of what its tag 33723 holds", {"tif"}),
    (r"Photoshop:(X|Y)Resolution|Photoshop:DisplayedUnits(X|Y)",
     "the image resources' resolution, made to state the output's print resolution (compared as such)"),
    (r"XMP:XMP-xmpNote:HasExtendedXMP", "names the final JPEG's extended XMP segments"),
]
EXCEPTION_PATTERNS = [(re.compile(pattern), rest[0] if rest else None, "through" in rest)
                      for pattern, _, *rest in EXCEPTIONS]


def excepted(key, input_format, through=()):
    """Whether the README lets an output lose or change the tag of an input of the format,
    whose metadata went through the formats `through` on the way (the input's own aside)."""
    return any(pattern.fullmatch(key) and (formats is None or input_format in formats or
                                           (any_step and not formats.isdisjoint(through)))
               for pattern, formats, any_step in EXCEPTION_PATTERNS)

# User-defined exiftool tags for the raw blocks the hard files need: a PrintIM
# block in IFD0 and Photoshop's resolution resource (0x03ED), which exiftool
# writes as tags only where the file has them already.
EXIFTOOL_CONFIG = """%Image::ExifTool::UserDefined = (
    'Image::ExifTool::Exif::Main' => {
        0xc4a5 => { Name => 'PrintIMBlock', Writable => 'undef', WriteGroup => 'IFD0', Binary => 1 },
    },
    'Image::ExifTool::Photoshop::Main' => {
        0x03ed => { Name => 'ResolutionInfoBlock', Writable => 'undef', Binary => 1 },
    },
);
1;
"""

SRGB_PROFILES = ["/usr/share/color/icc/sRGB.icc", "/usr/share/color/icc/colord/sRGB.icc"]
FORMATS = {".jpg": "jpg", ".jpeg": "jpg", ".png": "png", ".tif": "tif", ".tiff": "tif"}
# The formats a photograph goes through, by its own: the two others, then its own again.
CHAINS = {"jpg": ("tif", "png", "jpg"), "png": ("tif", "jpg", "png"), "tif": ("png", "jpg", "tif")}
CAMERA_PACKAGE = "golang-github-rwcarlsen-goexif-dev"


def fail(message):
    print(f"metadata-chain: {message}", file=sys.stderr)
    sys.exit(2)


def ensure_tool(command, package):
    if shutil.which(command):
        return
    if os.geteuid() == 0:
        subprocess.run(["apt-get", "install", "-y", "-qq", package], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=sys.stderr)
    else:
        fail(f"{command} is missing: install it with `sudo apt-get install {package}`")


def unpack_package(package, work):
    """Downloads a Debian package (without installing it) and unpacks it; returns its root."""
    target = work / package
    if not target.exists():
        # apt-get download warns that root downloads unsandboxed into a folder of its own
        download = subprocess.run(["apt-get", "download", "-qq", package], cwd=work, capture_output=True, text=True)
        if download.returncode != 0:
            fail(f"could not download {package}: {download.stderr.strip()}")
        deb = next(work.glob(f"{package}_*.deb"))
        subprocess.run(["dpkg-deb", "-x", str(deb), str(target)], check=True)
    return target


def make_hard_files(work, folder):
    """Files made in folder from Samples/sample.jpg, each holding one kind of metadata that is
    easily lost."""
    config = work / "exiftool.config"
    config.write_text(EXIFTOOL_CONFIG)
    printim = work / "printim.bin"  # version 0300 and three entries
    entries = [(0x0001, 0x00160016), (0x0002, 0x00000001), (0x000E, 0x00000050)]
    printim.write_bytes(b"PrintIM\0" + b"0300" + b"\0\0" + struct.pack("<H", len(entries)) +
                        b"".join(struct.pack("<HI", *entry) for entry in entries))
    resolution = work / "resolution.bin"  # 300 x 300 pixels per inch, shown in inches
    resolution.write_bytes(struct.pack(">IHHIHH", 300 << 16, 1, 1, 300 << 16, 1, 1))
    srgb = next((Path(p) for p in SRGB_PROFILES if Path(p).is_file()), None)
    if srgb is None:
        srgb = unpack_package("icc-profiles-free", work) / "usr/share/color/icc/sRGB.icc"

    files = {
        "hard-ifd0.jpg": [f"-PrintIMBlock<={printim}",
                          "-XPTitle=Harbour at dawn", "-XPComment=Grain left in", "-XPAuthor=A. Photographer",
                          "-XPKeywords=harbour;dawn", "-XPSubject=boats", "-IFD0:Rating=4",
                          "-IFD0:RatingPercent=75", "-IFD0:XResolution=300", "-IFD0:YResolution=300",
                          "-IFD0:ResolutionUnit=inches", "-WhitePoint=0.3127 0.329",
                          "-PrimaryChromaticities=0.64 0.33 0.3 0.6 0.15 0.06",
                          "-YCbCrCoefficients=0.299 0.587 0.114"],
        "hard-jfif144.jpg": ["-JFIF:XResolution=144", "-JFIF:YResolution=144", "-JFIF:ResolutionUnit=inches"],
        "hard-iptc.jpg": ["-IPTC:ObjectName=Harbour", "-IPTC:Keywords=harbour", "-IPTC:Keywords=dawn",
                          "-IPTC:By-line=A. Photographer", "-IPTC:CopyrightNotice=(c) A. Photographer",
                          "-IPTC:Caption-Abstract=Boats at dawn", "-IPTCDigest=new"],
        "hard-xmp.jpg": ["-XMP-dc:Title=Harbour at dawn", "-XMP-dc:Subject=harbour", "-XMP-dc:Subject=dawn",
                         "-XMP-xmp:Rating=4", "-XMP-dc:Rights=(c) A. Photographer",
                         "-XMP-dc:Description=Boats leaving the harbour at dawn"],
        "hard-srgb.jpg": [f"-ICC_Profile<={srgb}"],
        "hard-photoshop.jpg": [f"-ResolutionInfoBlock<={resolution}",
                               "-Photoshop:CopyrightFlag=true", "-Photoshop:URL=https://example.org/harbour",
                               "-IPTC:ObjectName=Harbour", "-IPTCDigest=new"],
        # The image resources' resolution (300) other than the EXIF's (72), which every output
        # makes state the EXIF's.
        "hard-resolutions-differ.jpg": [f"-ResolutionInfoBlock<={resolution}", "-IFD0:XResolution=72",
                                        "-IFD0:YResolution=72", "-IFD0:ResolutionUnit=inches"],
    }
    # All of them at once (but the JFIF density, which the EXIF resolution overrides, and the
    # resolutions that differ).
    files["hard-all.jpg"] = [a for name, arguments in files.items()
                             if name not in ("hard-jfif144.jpg", "hard-resolutions-differ.jpg") for a in arguments]
    # A packet larger than a JPEG segment, which exiftool writes as extended XMP.
    description = work / "description.txt"
    description.write_text("Boats leaving the harbour at dawn. " * 2500)
    files["hard-xmp-extended.jpg"] = ["-XMP-dc:Title=Harbour at dawn", "-XMP-xmp:Rating=4",
                                      f"-XMP-dc:Description<={description}"]
    for name, arguments in files.items():
        shutil.copyfile(ROOT / "Samples/sample.jpg", folder / name)
        subprocess.run(["exiftool", "-config", config, "-q", "-q", "-overwrite_original", *arguments,
                        folder / name], check=True)
    return [folder / name for name in sorted(files)] + make_packet_files(folder) + [make_segments_file(folder)]


def make_segments_file(folder):
    """The sample with the segments of other makers that no output carries put in front of its own:
    an old camera's CIFF data (APP0), a Kodak Meta directory (APP3) and a Picture Info text (APP12).
    exiftool writes none of them, so they are made here."""
    def segment(marker, payload):
        return bytes((0xFF, marker)) + struct.pack(">H", len(payload) + 2) + payload
    # a CIFF heap of one record, the camera's make and model (0x080a), its table at its end
    make_model = b"Wendale\0Sample Camera\0"
    heap = (make_model + struct.pack("<H", 1) + struct.pack("<HII", 0x080A, len(make_model), 0) +
            struct.pack("<I", len(make_model)))
    ciff = b"II" + struct.pack("<I", 26) + b"HEAPJPGM" + struct.pack("<I", 0x00010002) + bytes(8) + heap
    # a TIFF structure of one entry, FilmProductCode (0xc350) = 7
    meta = b"Meta\0\0II*\0" + struct.pack("<IHHHIII", 8, 1, 0xC350, 3, 1, 7, 0)
    picture_info = b"[picture info]\r\nTimeDate=966666666\r\nShutter=2000\r\nFNumber=F2.8\r\nType=Sample\r\n"
    sample = (ROOT / "Samples/sample.jpg").read_bytes()
    made = folder / "hard-segments.jpg"
    made.write_bytes(sample[:2] + segment(0xE0, ciff) + segment(0xE3, meta) + segment(0xEC, picture_info) +
                     sample[2:])
    return made


def plain_png(width, height):
    """A small RGB PNG of a grey ramp, without metadata."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\0" + bytes(value for x in range(width) for value in (x * 255 // width,) * 3)
    rows = row * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def make_packet_files(folder):
    """PNG files holding XMP packets of shapes other writers make, larger than a JPEG segment (so
    split for a JPEG output): a language on x:xmpmeta, another on one description, and a typed node
    beside a description."""
    head = '<x:xmpmeta xmlns:x="adobe:ns:meta/"{lang}><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
    first = ('<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" '
             'xmlns:dc="http://purl.org/dc/elements/1.1/" xmp:Rating="4"><dc:title><rdf:Alt>'
             '<rdf:li xml:lang="x-default">Harbour at dawn</rdf:li></rdf:Alt></dc:title></rdf:Description>')
    many = "".join(f"<e:p{i}>value {i}</e:p{i}>" for i in range(5000))
    packets = {
        "hard-xmp-languages.png": head.format(lang=' xml:lang="it"') + first +
        f'<rdf:Description rdf:about="" xml:lang="fr" xmlns:e="http://example.org/e/">{many}</rdf:Description>',
        "hard-xmp-typed-node.png": head.format(lang="") + first +
        f'<e:Kind rdf:about="" xmlns:e="http://example.org/e/">{many}</e:Kind>',
    }
    made = []
    for name, packet in packets.items():
        made.append(folder / name)
        made[-1].write_bytes(plain_png(32, 24))
        xmp = folder / f"{name}.xmp"
        xmp.write_text(packet + "</rdf:RDF></x:xmpmeta>")
        subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", f"-XMP<={xmp}", made[-1]], check=True)
        xmp.unlink()
    return made


def make_other_files(jpegs, folder):
    """In folder, PNG and TIFF copies of each JPEG as two other programs write them: ImageMagick
    converting it (which writes its metadata in a PNG's raw-profile text chunks), and exiftool
    copying its metadata into a file of its image alone (made by ImageMagick without metadata)."""
    made = []
    for jpeg in jpegs:
        for extension in ("png", "tif"):
            converted = folder / f"magick-{jpeg.stem}.{extension}"
            plain = folder / f"plain-{jpeg.stem}.{extension}"
            copied = folder / f"exiftool-{jpeg.stem}.{extension}"
            subprocess.run(["convert", jpeg, converted], check=True)
            subprocess.run(["convert", jpeg, "-strip", plain], check=True)
            copied.unlink(missing_ok=True)
            subprocess.run(["exiftool", "-q", "-q", "-tagsfromfile", jpeg, "-all:all", "-o", copied, plain],
                           check=True)
            plain.unlink()
            made += [converted, copied]
    return made


def jpeg_segments(data):
    """The marker segments of a JPEG before its first scan, as (marker, bytes); a segment
    cut short ends the list."""
    segments, at = [], 2
    while at + 4 <= len(data) and data[at] == 0xFF and data[at + 1] != 0xDA:
        end = at + 2 + int.from_bytes(data[at + 2:at + 4], "big")
        if end > len(data):
            break
        segments.append((data[at + 1], data[at:end]))
        at = end
    return segments, at


def make_camera_files(work, folder):
    """In folder, the camera photographs among the MATE desktop's backgrounds and the EXIF
    package's complete one, and the metadata segments of each of the package's cut-off camera
    files put in front of the sample's own image data."""
    made = []
    backgrounds = unpack_package("mate-backgrounds", work) / "usr/share/backgrounds/mate/nature"
    for photograph in sorted(backgrounds.glob("*.jpg")):
        if "EXIF:IFD0:Make" in read_tags(photograph):
            made.append(folder / f"camera-mate-{photograph.name}")
            shutil.copyfile(photograph, made[-1])
    source = unpack_package(CAMERA_PACKAGE, work) / "usr/share/gocode/src/github.com/rwcarlsen/goexif/exif"
    made.append(folder / "camera-sample1.jpg")
    shutil.copyfile(source / "sample1.jpg", made[-1])
    sample = (ROOT / "Samples/sample.jpg").read_bytes()
    segments, scan = jpeg_segments(sample)
    image = b"".join(s for marker, s in segments if not 0xE0 <= marker <= 0xEF) + sample[scan:]
    for cut in sorted((source / "samples").glob("*.jpg")):
        metadata = [s for marker, s in jpeg_segments(cut.read_bytes())[0] if 0xE0 <= marker <= 0xEF]
        if metadata:
            made.append(folder / f"camera-{cut.name}")
            made[-1].write_bytes(b"\xff\xd8" + b"".join(metadata) + image)
    return made


def read_tags(path):
    """Tag key -> list of values, in exiftool's order (a tag may occur more than once)."""
    result = subprocess.run(["exiftool", "-j", "-a", "-u", "-G0:1", "-b", str(path)],
                            capture_output=True, text=True, check=True)
    tags = collections.defaultdict(list)
    for key, value in json.loads(result.stdout, object_pairs_hook=lambda pairs: pairs)[0]:
        if key != "SourceFile":
            tags[key].append(value)
    return tags


def stated_resolution(tags, group):
    """The resolution the group states, in dots per inch (none for an aspect ratio alone)."""
    per_inch = {"inches": 1.0, "cm": 2.54, "meters": 0.0254}
    if group == "PNG:PNG-pHYs":
        names, unit = ("PixelsPerUnitX", "PixelsPerUnitY"), tags.get(f"{group}:PixelUnits", ["None"])[0]
    elif group == "Photoshop":  # its resolution is per inch whatever unit it shows
        names, unit = ("XResolution", "YResolution"), "inches"
    else:
        names, unit = ("XResolution", "YResolution"), tags.get(f"{group}:ResolutionUnit", ["inches"])[0]
    if f"{group}:{names[0]}" not in tags or unit not in per_inch:
        return None
    # (a PNG holds whole pixels per metre: 72 dpi is 2835, which reads back as 72.009)
    return " x ".join(f"{float(tags.get(f'{group}:{name}', [0])[0]) * per_inch[unit]:.1f}" for name in names) + " dpi"


def print_resolution(tags, own_place_only=False):
    """The resolution a reader prints at: the EXIF's (or a TIFF's own), or else the JFIF density,
    a PNG's pHYs or, where the file states none of these (and not `own_place_only`, as an output
    must state it in its format's own place), that of Photoshop's image resources."""
    for group in ("EXIF:IFD0", "JFIF", "PNG:PNG-pHYs") + (() if own_place_only else ("Photoshop",)):
        if f"{group}:XResolution" in tags or f"{group}:PixelsPerUnitX" in tags:
            return stated_resolution(tags, group)
    return None


def shown(value):
    text = json.dumps(value, ensure_ascii=False) if not isinstance(value, str) else value
    if text.startswith("base64:"):
        data = base64.b64decode(text[7:])
        return f"({len(data)} bytes, md5 {hashlib.md5(data).hexdigest()[:8]})"
    return text if len(text) <= 70 else text[:67] + "..."


def compare(before, after, input_format, through):
    """Lost tags and changed ones, outside the exceptions for inputs of the format whose metadata
    went through the formats `through`, as printable lines."""
    lost, changed = [], []
    for key, values in before.items():
        if excepted(key, input_format, through):
            continue
        name = f"[{key.rsplit(':', 1)[0].split(':')[-1]}] {key.rsplit(':', 1)[1]}"
        kept = after.get(key, [])
        # A TIFF's IPTC records in tag 33723 (IPTC) and in its image resources (IPTC2) that
        # differ: every output keeps one set, the resources' where the tag's are damaged or
        # their digest names them, as the README states.
        in_resources = before.get(key.replace("IPTC:", "IPTC:IPTC2:", 1))
        if input_format == "tif" and key.startswith("IPTC:") and in_resources is not None and kept == in_resources:
            continue
        # A PNG's or TIFF's records both in their own place and in its image resources: a JPEG holds
        # them once, in its image resources.
        if key.startswith("IPTC:IPTC2:") and through == {"jpg"} and after.get(key.replace("IPTC2:", "", 1)) == values:
            continue
        for index, value in enumerate(values):
            if index >= len(kept):
                lost.append(f"  lost     {name}: {shown(value)}")
            elif kept[index] != value:
                changed.append(f"  changed  {name}: {shown(value)} -> {shown(kept[index])}")
    resolution, stated = print_resolution(before), print_resolution(after, own_place_only=True)
    if resolution is not None and stated != resolution:
        changed.append(f"  changed  print resolution: {resolution} -> {stated or 'none'}")
    # the image resources' resolution states the output's
    if "Photoshop:XResolution" in before and stated is not None:
        resources = stated_resolution(after, "Photoshop")
        if resources != stated:
            changed.append(f"  changed  the image resources' resolution: {stated_resolution(before, 'Photoshop')}"
                           f" -> {resources or 'none'}, where the file states {stated or 'none'}")
    return lost, changed


EXTENSION_SIGNATURE = b"http://ns.adobe.com/xmp/extension/\0"


def jpeg_extended_xmp(path):
    """A JPEG's extended XMP (the pieces of its APP1 segments joined by their offsets), or None."""
    if FORMATS.get(path.suffix.lower()) != "jpg":
        return None
    pieces = {}
    for marker, segment in jpeg_segments(path.read_bytes())[0]:
        payload = segment[4:]
        if marker == 0xE1 and payload.startswith(EXTENSION_SIGNATURE) and len(payload) >= len(EXTENSION_SIGNATURE) + 40:
            at = len(EXTENSION_SIGNATURE)
            offset = int.from_bytes(payload[at + 36:at + 40], "big")
            pieces.setdefault(payload[at:at + 32], {})[offset] = payload[at + 40:]
    if not pieces:
        return None
    guid = max(pieces, key=lambda g: sum(len(p) for p in pieces[g].values()))
    return b"".join(piece for _, piece in sorted(pieces[guid].items()))


def exiv2_keys(path):
    """The keys of the XMP properties exiv2 reads in a file (that of xmpNote:HasExtendedXMP aside),
    or None and an error line where it reads no XMP."""
    result = subprocess.run(["exiv2", "-PXk", str(path)], capture_output=True, text=True, errors="replace")
    problems = [line for line in result.stderr.splitlines() if "xmp" in line.lower()]
    if problems or (result.returncode != 0 and path.suffix == ".xmp"):
        return None, " / ".join(problems or [result.stderr.strip()])
    return [key for key in result.stdout.split() if key != "Xmp.xmpNote.HasExtendedXMP"], None


def exiv2_xmp(path, work):
    """The XMP properties exiv2 reads in a file (a JPEG's extended XMP, which exiv2 does not take
    from a JPEG, read as a packet of its own), those of its standard packet alone, and an error line
    where it reads no XMP in either."""
    standard, error = exiv2_keys(path)
    if error:
        return None, None, f"exiv2 reads no XMP in {path.name}: {error}"
    extension = jpeg_extended_xmp(path)
    if extension is None:
        return standard, standard, None
    (work / "extension.xmp").write_bytes(extension)
    extended, error = exiv2_keys(work / "extension.xmp")
    if error:
        return None, standard, f"exiv2 reads no XMP in {path.name}'s extended XMP: {error}"
    # (both parts name a language their descriptions state, where each holds some of their properties)
    return sorted(set(standard) | set(extended)), standard, None


# What the first segment of a JPEG output's XMP keeps of a larger packet, for readers that take no
# extended XMP: exiftool's name of each property and exiv2's.
STANDARD_PACKET_KEEPS = {"XMP:XMP-dc:Title": "Xmp.dc.title", "XMP:XMP-xmp:Rating": "Xmp.xmp.Rating",
                         "XMP:XMP-dc:Subject": "Xmp.dc.subject", "XMP:XMP-dc:Rights": "Xmp.dc.rights"}


def run_step(program, filter_name, step, output, environment):
    """Runs the filter from step to output; an error line, or None."""
    result = subprocess.run([str(program), "run", filter_name, str(step), str(output), "--defaults", "-q"],
                            capture_output=True, text=True, env=environment)
    if result.returncode != 0:
        return f"{step.name} -> {output.suffix[1:]}: exit {result.returncode}: {result.stderr.strip()}"
    return None


def run_chain(program, filter_name, source, folder, environment):
    """Runs source through the two other formats and back to its own, and straight into each format
    but the chain's first; returns the chain's outputs (the final last), the straight ones, and an
    error line."""
    outputs, straight = [], []
    step = source
    chain = CHAINS[FORMATS[source.suffix.lower()]]
    for extension in chain:
        # (named after the whole input's name: a PNG and a TIFF of one photograph may be inputs too)
        output = folder / f"{source.name}.{extension}"
        if extension == chain[-1]:
            output = folder / f"{source.name}.chain.{extension}"
        error = run_step(program, filter_name, step, output, environment)
        if error:
            return outputs, straight, error
        outputs.append(output)
        step = output
    for extension in chain[1:]:
        straight.append(folder / f"{source.name}.straight.{extension}")
        error = run_step(program, filter_name, source, straight[-1], environment)
        if error:
            return outputs, straight, error
    return outputs, straight, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", type=Path, help="filterhost or a build folder")
    parser.add_argument("inputs", type=Path, nargs="*", help="JPEG, PNG or TIFF files or folders of them")
    parser.add_argument("--hard", action="store_true", help="add files made to hold metadata easily lost")
    parser.add_argument("--others", action="store_true",
                        help="add PNG and TIFF copies of the samples and the --hard files made by other programs")
    parser.add_argument("--cameras", action="store_true", help="add camera photographs of two Debian packages")
    parser.add_argument("--filter", default="Negative V2", help="the filter run at its defaults")
    parser.add_argument("--keep", type=Path, help="a folder to keep every intermediate file in")
    options = parser.parse_args()

    program = options.program
    if program.is_dir():
        program = program / "Host/Program/filterhost"
    if not os.access(program, os.X_OK):
        fail(f"{program} is not a filterhost program: give the program or a build folder")
    ensure_tool("exiftool", "libimage-exiftool-perl")
    ensure_tool("exiv2", "exiv2")
    if not (options.inputs or options.hard or options.others or options.cameras):
        options.inputs = sorted((ROOT / "Samples").glob("*.jpg"))
        options.hard = options.others = options.cameras = True
    if options.others:
        ensure_tool("convert", "imagemagick")

    with tempfile.TemporaryDirectory(prefix="metadata-chain-") as temporary:
        work = Path(temporary)
        outputs = options.keep or work / "out"
        outputs.mkdir(parents=True, exist_ok=True)
        (work / "prefs").mkdir()
        environment = dict(os.environ, WENDALE_PREFERENCES_DIR=str(work / "prefs"))
        photographs = []
        for given in options.inputs:
            if given.is_dir():
                photographs += sorted(p for p in given.iterdir() if p.suffix.lower() in FORMATS)
            elif given.is_file() and given.suffix.lower() in FORMATS:
                photographs.append(given)
            elif given.is_file():
                fail(f"{given}: not a JPEG, PNG or TIFF file by its extension")
            else:
                fail(f"{given}: no such file or folder")
        hard = make_hard_files(work, outputs) if options.hard or options.others else []
        if options.hard:
            photographs += hard
        if options.others:
            photographs += make_other_files(sorted((ROOT / "Samples").glob("*.jpg")) + hard, outputs)
        if options.cameras:
            photographs += make_camera_files(work, outputs)

        total_tags = total_lost = total_changed = failed = unread = 0
        for photograph in photographs:
            chained, straight, error = run_chain(program, options.filter, photograph, outputs, environment)
            if error:
                print(f"{photograph.name}: the chain failed: {error}")
                failed += 1
                continue
            input_format = FORMATS[photograph.suffix.lower()]
            try:
                before = read_tags(photograph)
                # the chain's final file went through every format; each straight output through its own
                compared = [(chained[-1], set(CHAINS[input_format]), ""),
                            *((output, {FORMATS[output.suffix]}, f" (straight to {output.suffix[1:]})")
                              for output in straight)]
                lost, changed = [], []
                for output, through, label in compared:
                    output_lost, output_changed = compare(before, read_tags(output), input_format, through)
                    lost += [line + label for line in output_lost]
                    changed += [line + label for line in output_changed]
            except subprocess.CalledProcessError as error:
                print(f"{photograph.name}: exiftool could not read it: {error.stderr.strip()}")
                failed += 1
                continue
            counted = sum(len(values) for key, values in before.items() if not excepted(key, input_format))
            # exiv2 reads the XMP of every output as it reads the input's (where it reads the
            # input's), and the first segment of a JPEG output keeps the title, rating, keywords and
            # copyright for readers that take no extended XMP
            expected, _, _ = exiv2_xmp(photograph, work)
            xmp = f", exiv2 reads {len(expected)} XMP properties" if expected else ""
            keeps = [name for key, name in STANDARD_PACKET_KEEPS.items() if key in before]
            for output in chained + straight:
                properties, standard, error = exiv2_xmp(output, work)
                problems = [error] if error and expected is not None else []
                if properties is not None and expected is not None and sorted(properties) != sorted(expected):
                    problems.append(f"exiv2 reads {len(properties)} XMP properties in {output.name}, "
                                    f"{len(expected)} in the input")
                missing = [name for name in keeps if name not in (standard or [])]
                if output.suffix == ".jpg" and missing:
                    problems.append(f"{output.name}'s first XMP segment, as exiv2 reads it, lacks {', '.join(missing)}")
                changed += [f"  unread   {problem}" for problem in problems]
                unread += bool(problems)
            print(f"{photograph.name}: {counted} tags, {len(lost)} lost, {len(changed)} changed{xmp}")
            print("\n".join(lost + changed), end="\n" if lost or changed else "")
            total_tags += counted
            total_lost += len(lost)
            total_changed += len(changed)
        print(f"total: {len(photographs)} files ({failed} failed), {total_tags} tags, "
              f"{total_lost} lost, {total_changed} changed, {unread} outputs whose XMP exiv2 reads otherwise")
    return 1 if failed or total_lost or total_changed else 0


if __name__ == "__main__":
    sys.exit(main())
