#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) starts:

    target=C:\\...\\program.exe
    working_dir=C:\\users\\...
    icon=C:\\...\\program.exe

so the installer's test can check the Start menu shortcut without Windows.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
HEADER_SIZE = 0x4C


def c_string(data, offset, unicode):
    if unicode:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("utf-8", "replace")


def fields(data):
    if struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        sys.exit("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, offset)
        if info_flags & 0x1:
            if header_size >= 0x24:
                base_unicode, suffix_unicode = struct.unpack_from("<2I", data, offset + 28)
                target = (c_string(data, offset + base_unicode, True)
                          + c_string(data, offset + suffix_unicode, True))
            else:
                target = c_string(data, offset + base, False) + c_string(data, offset + suffix, False)
        offset += size
    strings = {}
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            offset += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[offset:offset + count * width]
            # Some writers count the terminating null as well.
            strings[name] = raw.decode("utf-16-le" if width == 2 else "utf-8", "replace").rstrip("\0")
            offset += count * width
    strings["target"] = target
    return strings


def main():
    with open(sys.argv[1], "rb") as link:
        found = fields(link.read())
    for name in ("target", "working_dir", "arguments", "icon"):
        print(f"{name}={found.get(name, '')}")


if __name__ == "__main__":
    main()
