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

# An X server for the cases that need one: Debian's Xvfb and the keymap
# compiler it runs, with their shared libraries and the keymap data (the
# only files in the VM that are not linked statically).
X_PROGRAMS = ("/usr/bin/Xvfb", "/usr/bin/xkbcomp")
XKB_DATA = "/usr/share/X11/xkb"

INIT = r"""#!/bin/busybox sh
# /init of the VM tests: the kernel's input modules, then each case in turn;
# the driver sends each case's results out on the second serial line.
export PATH=/bin
mount -t devtmpfs none /dev
mount -t proc none /proc
mount -t sysfs none /sys
mount -t tmpfs none /work
mount -t tmpfs none /tmp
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


def shared_libraries(program):
    """The shared libraries PROGRAM loads, the dynamic loader among them."""
    out = subprocess.run(["ldd", program], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if out.returncode != 0:
        raise BuildError("ldd %s: %s" % (program, out.stderr.decode(errors="replace").strip()))
    libs = []
    for line in out.stdout.decode().splitlines():
        parts = line.split()
        path = parts[2] if len(parts) >= 3 and parts[1] == "=>" else parts[0]
        if path.startswith("/"):
            libs.append(path)
    return libs


def add_x_server(root, x_window):
    """Xvfb, xkbcomp, their libraries where the loader looks for them, the
    keymap data, the folder for compiled keymaps, and the test's X client."""
    for program in X_PROGRAMS:
        if not os.path.isfile(program):
            raise BuildError("%s is missing (scripts/install-deps.sh vm installs xvfb and x11-xkb-utils)" % program)
        os.makedirs(os.path.join(root, os.path.dirname(program)[1:]), exist_ok=True)
        copy_into(program, os.path.join(root, program[1:]), 0o755)
        for lib in shared_libraries(program):
            into = os.path.join(root, lib[1:])
            os.makedirs(os.path.dirname(into), exist_ok=True)
            if not os.path.exists(into):
                copy_into(os.path.realpath(lib), into, 0o755)
    if not os.path.isdir(XKB_DATA):
        raise BuildError("%s is missing (scripts/install-deps.sh vm installs xkb-data)" % XKB_DATA)
    shutil.copytree(XKB_DATA, os.path.join(root, XKB_DATA[1:]), symlinks=True)
    os.makedirs(os.path.join(root, "var/lib/xkb"))
    copy_into(x_window, os.path.join(root, "bin/x_window"), 0o755)


def build_initramfs(version, hatkeys, driver, cases, names, target, readme, x_window=None):
    """Lays the tree out under TARGET's folder, then packs it as the kernel
    wants it: find . | cpio -o -H newc | gzip, every file owned by root."""
    root = os.path.join(os.path.dirname(target), "root")
    shutil.rmtree(root, ignore_errors=True)
    for d in ("bin", "dev", "proc", "sys", "work", "tmp", "modules", "cases"):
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
    if x_window:
        add_x_server(root, x_window)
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


def build(hatkeys, driver, cases, names, out_dir, readme, x_window=None):
    """CASES maps a name to the folder that holds its script, args and files;
    X_WINDOW, when given, brings an X server and the test's X client along."""
    if not os.path.exists("/bin/busybox"):
        raise BuildError("/bin/busybox is missing (scripts/install-deps.sh vm installs busybox-static)")
    if not is_static_elf("/bin/busybox"):
        raise BuildError("/bin/busybox is not the static one (busybox-static)")
    check_program(hatkeys, "hatkeys", b"/dev/uinput")
    check_program(driver, "the test driver")
    if x_window:
        check_program(x_window, "the test's X client")
    os.makedirs(out_dir, exist_ok=True)
    version = kernel_version()
    kernel = cached_kernel(version, out_dir)
    initramfs = os.path.join(out_dir, "initramfs.cpio.gz")
    build_initramfs(version, hatkeys, driver, cases, names, initramfs, readme, x_window)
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
