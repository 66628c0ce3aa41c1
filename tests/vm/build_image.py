#!/usr/bin/env python3
"""Builds what the VM tests boot: the kernel of Debian's linux-image-amd64 as
a plain ELF file (qemu starts it directly, which saves the decompressor's
seconds under emulation), and an initramfs with busybox, the evdev and
uinput modules of that kernel, hatkeys, the test driver and the cases.
run_vm.py calls build(); by hand,

    build_image.py --out DIR

only unpacks the kernel into DIR/vmlinux-<version> (kept while /boot's file
is unchanged) and prints its path. No root is needed for any of it.
"""

import argparse
import glob
import lzma
import os
import re
import shutil
import subprocess
import sys
import zlib

MODULES = ("kernel/drivers/input/evdev.ko", "kernel/drivers/input/misc/uinput.ko")

INIT = r"""#!/bin/busybox sh
# /init of the VM tests: the kernel's input modules, then each case in turn;
# the driver sends each case's results out on the second serial line.
export PATH=/bin
mount -t devtmpfs none /dev
mount -t proc none /proc
mount -t sysfs none /sys
mount -t tmpfs none /work
echo "@@vm boot $(uname -r)" > /dev/ttyS1
insmod /modules/evdev.ko && insmod /modules/uinput.ko || echo "@@vm insmod failed" > /dev/ttyS1
# The program runs as user 1000 in one case: it may enter the case folders.
chmod 0755 /work
for name in $(cat /cases/list); do
    mkdir -p /work/$name
    if [ -d /cases/$name/files ]; then cp -a /cases/$name/files /work/$name/cwd; else mkdir /work/$name/cwd; fi
    chmod -R a+rX /work/$name
    /bin/vm_driver /cases/$name /work/$name /bin/hatkeys /dev/ttyS1
done
echo "@@vm done" > /dev/ttyS1
poweroff -f
"""


class BuildError(Exception):
    pass


def module_file(version, module):
    """The module's file, plain or compressed (newer kernels ship .ko.xz), or None."""
    base = os.path.join("/lib/modules", version, module)
    for suffix in ("", ".xz", ".zst", ".gz"):
        if os.path.exists(base + suffix):
            return base + suffix
    return None


def module_bytes(path):
    """A module as insmod wants it: uncompressed."""
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".xz"):
        return lzma.decompress(data)
    if path.endswith(".zst"):
        return _zstd(data)
    if path.endswith(".gz"):
        return _gzip(data)
    return data


def kernel_version():
    """The newest /boot/vmlinuz-* whose modules are installed."""
    found = []
    for path in glob.glob("/boot/vmlinuz-*"):
        version = path[len("/boot/vmlinuz-"):]
        if all(module_file(version, m) for m in MODULES):
            found.append(version)
    if not found:
        raise BuildError("no /boot/vmlinuz-* with evdev.ko and uinput.ko in /lib/modules "
                         "(scripts/install-deps.sh vm installs linux-image-amd64)")

    def key(v):
        return [int(p) if p.isdigit() else p for p in re.split(r"[.-]", v)]
    return sorted(found, key=key)[-1]


# The compressed payload of a bzImage, by the magic bytes it starts with. The
# kernel's extract-vmlinux tries them all the same way: decompress from each
# place the magic occurs and keep the first result that is an ELF file.
def _xz(data):
    return lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(data)


def _lzma(data):
    return lzma.LZMADecompressor(format=lzma.FORMAT_ALONE).decompress(data)


def _gzip(data):
    return zlib.decompressobj(16 + zlib.MAX_WBITS).decompress(data)


def _bzip2(data):
    import bz2
    return bz2.BZ2Decompressor().decompress(data)


def _zstd(data):
    return subprocess.run(["zstd", "-dc"], input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


FORMATS = (
    ("xz", b"\xfd7zXZ\x00", _xz),  # what Debian's amd64 kernels use
    ("zstd", b"\x28\xb5\x2f\xfd", _zstd),
    ("gzip", b"\x1f\x8b\x08", _gzip),
    ("bzip2", b"BZh", _bzip2),
    ("lzma", b"\x5d\x00\x00", _lzma),
)


def extract_vmlinux(image):
    """The ELF kernel inside a bzImage, and the name of its compression."""
    for name, magic, decompress in FORMATS:
        at = image.find(magic)
        while at >= 0:
            try:
                out = decompress(image[at:])
            except (lzma.LZMAError, zlib.error, OSError, ValueError, EOFError):
                out = b""
            if out[:4] == b"\x7fELF":
                return out, name
            at = image.find(magic, at + 1)
    raise BuildError("no compressed ELF kernel found in the image")


def cached_kernel(version, out_dir):
    source = "/boot/vmlinuz-" + version
    target = os.path.join(out_dir, "vmlinux-" + version)
    if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
        return target
    try:
        with open(source, "rb") as f:
            image = f.read()
    except OSError as e:
        raise BuildError("cannot read the kernel: %s" % e)
    elf, how = extract_vmlinux(image)
    with open(target + ".tmp", "wb") as f:
        f.write(elf)
    os.replace(target + ".tmp", target)
    print("vm: unpacked %s (%s) into %s, %d bytes" % (source, how, target, len(elf)))
    return target


def is_static_elf(path):
    """True for an ELF executable without a program interpreter."""
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    if data[:4] != b"\x7fELF" or data[4] != 2:
        return False
    phoff = int.from_bytes(data[32:40], "little")
    phentsize = int.from_bytes(data[54:56], "little")
    phnum = int.from_bytes(data[56:58], "little")
    for i in range(phnum):
        off = phoff + i * phentsize
        if int.from_bytes(data[off:off + 4], "little") == 3:  # PT_INTERP
            return False
    return True


def check_program(path, what, needle=None):
    if not os.path.isfile(path):
        raise BuildError("%s is missing: %s" % (what, path))
    if not is_static_elf(path):
        raise BuildError("%s is not a statically linked x86-64 ELF program (the VM has no "
                         "shared libraries): %s" % (what, path))
    if needle is not None:
        with open(path, "rb") as f:
            if needle not in f.read():
                raise BuildError("%s does not look like the Linux build (it never names %s): %s"
                                 % (what, needle.decode(), path))


def copy_into(source, target, mode):
    shutil.copyfile(source, target)
    os.chmod(target, mode)


def build_initramfs(version, hatkeys, driver, cases, names, target, readme):
    """Lays the tree out under TARGET's folder, then packs it as the kernel
    wants it: find . | cpio -o -H newc | gzip, every file owned by root."""
    root = os.path.join(os.path.dirname(target), "root")
    shutil.rmtree(root, ignore_errors=True)
    for d in ("bin", "dev", "proc", "sys", "work", "modules", "cases"):
        os.makedirs(os.path.join(root, d))
    copy_into("/bin/busybox", os.path.join(root, "bin/busybox"), 0o755)
    applets = subprocess.run([os.path.join(root, "bin/busybox"), "--list"], stdout=subprocess.PIPE,
                             check=True).stdout.decode().split()
    for applet in applets:
        link = os.path.join(root, "bin", applet)
        if not os.path.lexists(link):
            os.symlink("busybox", link)
    copy_into(hatkeys, os.path.join(root, "bin/hatkeys"), 0o755)
    copy_into(driver, os.path.join(root, "bin/vm_driver"), 0o755)
    # Where an install puts the README beside the program (--help names it).
    os.makedirs(os.path.join(root, "share/doc/hatkeys"))
    copy_into(readme, os.path.join(root, "share/doc/hatkeys/README.md"), 0o644)
    for module in MODULES:
        with open(os.path.join(root, "modules", os.path.basename(module)), "wb") as f:
            f.write(module_bytes(module_file(version, module)))
    with open(os.path.join(root, "init"), "w") as f:
        f.write(INIT)
    os.chmod(os.path.join(root, "init"), 0o755)
    for name in names:
        here = os.path.join(root, "cases", name)
        os.makedirs(here)
        for part in ("script", "args"):
            path = os.path.join(cases[name], part)
            if os.path.exists(path):
                copy_into(path, os.path.join(here, part), 0o644)
        files = os.path.join(cases[name], "files")
        if os.path.isdir(files):
            shutil.copytree(files, os.path.join(here, "files"), symlinks=True)
    with open(os.path.join(root, "cases", "list"), "w") as f:
        f.write("".join(n + "\n" for n in names))
    for tool in ("cpio", "gzip"):
        if shutil.which(tool) is None:
            raise BuildError("%s is missing (scripts/install-deps.sh vm installs it)" % tool)
    with open(target + ".tmp", "wb") as out:
        packed = subprocess.run("find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet | gzip -1",
                                shell=True, cwd=root, stdout=out, stderr=subprocess.PIPE)
    if packed.returncode != 0:
        raise BuildError("packing the initramfs failed: %s" % packed.stderr.decode(errors="replace").strip())
    os.replace(target + ".tmp", target)


def build(hatkeys, driver, cases, names, out_dir, readme):
    """CASES maps a name to the folder that holds its script, args and files."""
    if not os.path.exists("/bin/busybox"):
        raise BuildError("/bin/busybox is missing (scripts/install-deps.sh vm installs busybox-static)")
    if not is_static_elf("/bin/busybox"):
        raise BuildError("/bin/busybox is not the static one (busybox-static)")
    check_program(hatkeys, "hatkeys", b"/dev/uinput")
    check_program(driver, "the test driver")
    os.makedirs(out_dir, exist_ok=True)
    version = kernel_version()
    kernel = cached_kernel(version, out_dir)
    initramfs = os.path.join(out_dir, "initramfs.cpio.gz")
    build_initramfs(version, hatkeys, driver, cases, names, initramfs, readme)
    return kernel, initramfs, version


def main():
    parser = argparse.ArgumentParser(description="Unpacks the kernel only, for booting by hand; run_vm.py "
                                     "builds the rest.")
    parser.add_argument("--out", required=True, help="folder to keep the kernel in")
    opts = parser.parse_args()
    try:
        os.makedirs(opts.out, exist_ok=True)
        print(cached_kernel(kernel_version(), opts.out))
    except BuildError as e:
        print("vm: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
