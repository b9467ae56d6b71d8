"""The section names of a 64-bit little-endian ELF file, read from its section header table, so
the checks can tell a stripped program (no .symtab, no .debug_*) without binutils."""
import struct


def section_names(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError(f"{path} is not a 64-bit little-endian ELF file")
    section_table, = struct.unpack_from("<Q", data, 0x28)
    entry_size, count, names_index = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQIIQQ", data, section_table + i * entry_size)
               for i in range(count)]
    names_offset = headers[names_index][4]
    names = []
    for header in headers:
        start = names_offset + header[0]
        names.append(data[start:data.index(b"\0", start)].decode())
    return names


def is_stripped(path):
    """No symbol table, no debugging sections and no compiler's .comment, as Debian strips."""
    names = section_names(path)
    return not any(name == ".symtab" or name.startswith(".debug") or name == ".comment"
                   for name in names)
