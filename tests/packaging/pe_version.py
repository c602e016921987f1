"""Reads the VERSIONINFO resource of a PE file (DLL or program), as Windows'
GetFileVersionInfo and the Explorer's Details tab see it: the fixed part's
numbers and file type, and the StringFileInfo texts; the size of its
certificate table, where an Authenticode signature lies; and its link time."""
import struct

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD


class VersionInfo:
    def __init__(self, file_version, product_version, file_type, strings):
        self.file_version = file_version        # (major, minor, patch, tweak)
        self.product_version = product_version
        self.file_type = file_type              # 1 VFT_APP, 2 VFT_DLL
        self.strings = strings                  # {"FileVersion": ..., ...}


def _sections(data, pe):
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    first = pe + 24 + optional_size
    for i in range(count):
        virtual_size, address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, first + 40 * i + 8)
        yield address, max(virtual_size, raw_size), raw_pointer


def _data_directory(data, index):
    """(pe header offset, address, size) of the optional header's data directory `index`."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    return (pe,) + struct.unpack_from("<II", data, directories + index * 8)


def certificate_table_size(path):
    """0 for an unsigned file. The table's address is a file offset, not an RVA."""
    with open(path, "rb") as f:
        return _data_directory(f.read(), 4)[2]


def link_time(path):
    """The COFF header's TimeDateStamp: the linker's clock, unless it was told to leave it 0."""
    with open(path, "rb") as f:
        data = f.read()
    pe = _data_directory(data, 0)[0]
    return struct.unpack_from("<I", data, pe + 8)[0]


def _resource_directory(data):
    pe, rva, size = _data_directory(data, 2)
    if rva == 0 or size == 0:
        raise ValueError("no resources")
    sections = list(_sections(data, pe))

    def offset(address):
        for start, length, raw in sections:
            if start <= address < start + length:
                return raw + address - start
        raise ValueError("address 0x%x is in no section" % address)
    return offset(rva), offset


def _first_entry(data, base, directory, wanted_id=None):
    named, ids = struct.unpack_from("<HH", data, directory + 12)
    for i in range(named + ids):
        name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
        if wanted_id is None or name == wanted_id:
            return target
    raise ValueError("no version resource")


def version_resource(data):
    """The bytes of the first RT_VERSION resource."""
    base, offset = _resource_directory(data)
    target = _first_entry(data, base, base, RT_VERSION)
    while target & 0x80000000:  # name, then language: the first of each
        target = _first_entry(data, base, base + (target & 0x7FFFFFFF))
    rva, size = struct.unpack_from("<II", data, base + target)
    start = offset(rva)
    return data[start:start + size]


def _align(position):
    return (position + 3) & ~3


def _blocks(buf, start, end):
    """(key, value bytes, value type, children start, block end) of each block in buf[start:end]."""
    position = start
    while position + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", buf, position)
        if length == 0:
            break
        key_end = position + 6
        while buf[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = buf[position + 6:key_end].decode("utf-16-le")
        value_start = _align(key_end + 2)
        value_size = value_length * 2 if value_type == 1 else value_length
        yield key, buf[value_start:value_start + value_size], value_type, _align(value_start + value_size), position + length
        position = _align(position + length)


def read(path):
    with open(path, "rb") as f:
        buf = version_resource(f.read())
    key, value, _, children, end = next(_blocks(buf, 0, len(buf)))
    if key != "VS_VERSION_INFO" or len(value) < 52:
        raise ValueError("%s: not a VS_VERSION_INFO block" % path)
    fields = struct.unpack_from("<13I", value)
    if fields[0] != FIXED_SIGNATURE:
        raise ValueError("%s: no VS_FIXEDFILEINFO" % path)

    def four(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for key, _, _, table_start, table_end in _blocks(buf, children, end):
        if key != "StringFileInfo":
            continue
        for _, _, _, string_start, string_end in _blocks(buf, table_start, table_end):
            for name, text, _, _, _ in _blocks(buf, string_start, string_end):
                strings[name] = text.decode("utf-16-le").rstrip("\0")
    return VersionInfo(four(fields[2], fields[3]), four(fields[4], fields[5]), fields[9], strings)
