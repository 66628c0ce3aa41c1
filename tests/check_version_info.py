#!/usr/bin/env python3
"""Reads the version resource of a Windows executable and fails unless it
names the product, describes it and carries the given version, both in the
fixed part that Windows compares and in the strings that Explorer shows.

    check_version_info.py EXE VERSION DESCRIPTION
"""
import struct
import sys

RT_VERSION = 16
VFT_APP = 1


def resource_section(pe):
    """The bytes of the resource section and the RVA they start at."""
    if pe[:2] != b"MZ":
        raise ValueError("not an executable (no MZ header)")
    (pe_offset,) = struct.unpack_from("<I", pe, 0x3C)
    if pe[pe_offset:pe_offset + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    coff = pe_offset + 4
    sections, = struct.unpack_from("<H", pe, coff + 2)
    optional_size, = struct.unpack_from("<H", pe, coff + 16)
    optional = coff + 20
    magic, = struct.unpack_from("<H", pe, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    rva, size = struct.unpack_from("<II", pe, directories + 2 * 8)
    if size == 0:
        raise ValueError("no resources at all")
    table = optional + optional_size
    for i in range(sections):
        _, va, raw_size, raw_pointer = struct.unpack_from("<IIII", pe, table + 40 * i + 8)
        if va <= rva < va + raw_size:
            start = raw_pointer + (rva - va)
            return pe[start:raw_pointer + raw_size], rva
    raise ValueError("resource directory outside every section")


def first_entry(section, offset, wanted_id=None):
    """Offset and flag of the entry with wanted_id (or the first entry)."""
    named, ids = struct.unpack_from("<HH", section, offset + 12)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", section, offset + 16 + 8 * i)
        if wanted_id is None or (not name & 0x80000000 and name == wanted_id):
            return target & 0x7FFFFFFF, bool(target & 0x80000000)
    return None, False


def version_resource(pe):
    section, base = resource_section(pe)
    offset, is_dir = first_entry(section, 0, RT_VERSION)
    if offset is None:
        raise ValueError("no version resource")
    while is_dir:  # name level, then language level
        offset, is_dir = first_entry(section, offset)
    data_rva, size = struct.unpack_from("<II", section, offset)
    return section[data_rva - base:data_rva - base + size]


def align4(n):
    return (n + 3) & ~3


def read_utf16z(data, offset, end):
    chars = []
    while offset + 1 < end:
        c, = struct.unpack_from("<H", data, offset)
        offset += 2
        if c == 0:
            break
        chars.append(chr(c))
    return "".join(chars), offset


def parse_block(data, offset):
    """One VS_VERSIONINFO-style block: (key, value, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key, pos = read_utf16z(data, offset + 6, end)
    pos = align4(pos)
    if value_type == 1:
        value = read_utf16z(data, pos, end)[0] if value_length else ""
        pos += value_length * 2
    else:
        value = data[pos:pos + value_length]
        pos += value_length
    children = []
    pos = align4(pos)
    while pos + 6 <= end:
        child = parse_block(data, pos)
        if child[3] <= pos:
            break
        children.append(child)
        pos = align4(child[3])
    return key, value, children, end


def version_of(ms, ls):
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip())
        return 2
    exe, version, description = sys.argv[1:]
    try:
        with open(exe, "rb") as f:
            pe = f.read()
    except OSError:
        print(f"missing: {exe} (build its preset first)")
        return 1
    try:
        key, fixed, children, _ = parse_block(version_resource(pe), 0)
    except (ValueError, struct.error) as e:
        print(f"{exe}: {e}")
        return 1

    wanted = tuple(int(p) for p in version.split("."))
    wanted = wanted + (0,) * (4 - len(wanted))
    problems = []
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        problems.append(f"not a version resource: {key!r}")
    else:
        fields = struct.unpack_from("<13I", fixed)
        if fields[0] != 0xFEEF04BD:
            problems.append("fixed file info has a wrong signature")
        file_version = version_of(fields[2], fields[3])
        product_version = version_of(fields[4], fields[5])
        print(f"fixed: file {file_version} product {product_version} type {fields[9]}")
        if file_version != wanted:
            problems.append(f"file version {file_version}, expected {wanted}")
        if product_version != wanted:
            problems.append(f"product version {product_version}, expected {wanted}")
        if fields[9] != VFT_APP:
            problems.append(f"file type {fields[9]}, expected an application")

    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for entry in table[2]:
                    strings[entry[0]] = entry[1]
    for name, value in sorted(strings.items()):
        print(f"{name}: {value}")
    expected = {
        "ProductName": "hatkeys",
        "FileDescription": description,
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": "hatkeys.exe",
    }
    for name, value in expected.items():
        if strings.get(name) != value:
            problems.append(f"{name} is {strings.get(name)!r}, expected {value!r}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
