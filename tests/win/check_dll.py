#!/usr/bin/env python3
"""Checks the built Windows DLL as a host and Windows' loader see it: PE32+ x86-64, the three
VST3 exports, imports from system DLLs only (Direct2D and DirectWrite among them), no debug
sections in a release build, and the version resource."""
import struct
import sys
import unittest

DLL_PATH = None

# Windows' own DLLs that the JUCE VST3 client may import. Anything else (the MinGW runtime,
# zlib, libpng, ...) would have to be shipped next to the plug-in, so it must not appear.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "d2d1.dll", "d3d11.dll",
    "dwmapi.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "iphlpapi.dll",
    "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "opengl32.dll", "rpcrt4.dll",
    "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uuid.dll", "uxtheme.dll",
    "version.dll", "winhttp.dll", "wininet.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll",
    "bcrypt.dll", "ntdll.dll", "dbghelp.dll", "psapi.dll", "userenv.dll", "secur32.dll",
}


class PeFile:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        # PE32+ data directories start 112 bytes into the optional header.
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = []
        self.names = []
        for i in range(sections):
            name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr))
            self.names.append(name)
        symbols, count = struct.unpack_from("<II", data, pe + 12)
        self.string_table = symbols + 18 * count if symbols else 0

    def section_names(self):
        """Long names ("/4") point into the COFF string table, which only unstripped files keep."""
        result = []
        for raw in self.names:
            name = raw.rstrip(b"\0").decode("ascii")
            if name.startswith("/") and self.string_table:
                start = self.string_table + int(name[1:])
                name = self.data[start:self.data.index(b"\0", start)].decode("ascii")
            result.append(name)
        return result

    def offset(self, rva):
        for vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError("RVA %#x outside every section" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        rva, size = self.directories[0]
        if size == 0:
            return []
        d = self.offset(rva)
        count, names = struct.unpack_from("<I", self.data, d + 24)[0], struct.unpack_from("<I", self.data, d + 32)[0]
        return [self.cstring(struct.unpack_from("<I", self.data, self.offset(names) + 4 * i)[0]) for i in range(count)]

    def imports(self):
        rva, size = self.directories[1]
        result, d = [], self.offset(rva)
        while True:
            fields = struct.unpack_from("<IIIII", self.data, d)
            if not any(fields):
                return result
            result.append(self.cstring(fields[3]))
            d += 20

    def version_resource(self):
        rva, size = self.directories[2]
        base = self.offset(rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

        for type_id, type_target in entries(base):
            if type_id != 16 or not type_target & 0x80000000:  # RT_VERSION
                continue
            _, name_target = next(entries(base + (type_target & 0x7FFFFFFF)))
            _, lang_target = next(entries(base + (name_target & 0x7FFFFFFF)))
            data_rva, data_size = struct.unpack_from("<II", self.data, base + lang_target)
            start = self.offset(data_rva)
            return self.data[start:start + data_size]
        return None


def parse_version_block(blob, at=0):
    """One VS_VERSIONINFO-style node: (key, value, children)."""
    length, value_length, value_type = struct.unpack_from("<HHH", blob, at)
    end, pos = at + length, at + 6
    key_end = pos
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[pos:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if value_type == 1:
        raw = blob[pos:pos + 2 * value_length]
        value = raw.decode("utf-16-le").rstrip("\0")
        pos += 2 * value_length
    else:
        value = blob[pos:pos + value_length]
        pos += value_length
    children = []
    pos = (pos + 3) & ~3
    while pos < end:
        child, child_end = parse_version_block(blob, pos)
        children.append(child)
        pos = (child_end + 3) & ~3
    return (key, value, children), end


def version_strings(root):
    strings = {}
    for key, _, tables in root[2]:
        if key == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value
    return strings


class DllChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(DLL_PATH, "rb") as f:
            cls.pe = PeFile(f.read())

    def test_pe32_plus_x86_64_dll(self):
        self.assertEqual(self.pe.machine, 0x8664)
        self.assertEqual(self.pe.magic, 0x20B)
        self.assertTrue(self.pe.characteristics & 0x2000, "not flagged as a DLL")

    def test_exports_exactly_the_vst3_entry_points(self):
        self.assertEqual(sorted(self.pe.exports()), ["ExitDll", "GetPluginFactory", "InitDll"])

    def test_imports_only_system_dlls(self):
        imports = [name.lower() for name in self.pe.imports()]
        self.assertIn("kernel32.dll", imports)
        foreign = sorted(set(imports) - SYSTEM_DLLS)
        self.assertEqual(foreign, [], "imports %s" % imports)

    def test_direct2d_and_directwrite_come_from_windows(self):
        # The toolkit loads both at run time (LoadLibrary, then the factory functions), so the
        # DLL either imports them or names them and their factories.
        imports = [name.lower() for name in self.pe.imports()]
        data = self.pe.data.lower()
        for dll, factory in (("d2d1.dll", b"d2d1createfactory"), ("dwrite.dll", b"dwritecreatefactory")):
            self.assertTrue(dll in imports or (dll.encode() in data and factory in data),
                            "%s is neither imported nor loaded" % dll)

    def test_release_build_has_no_debug_sections(self):
        self.assertEqual([name for name in self.pe.section_names() if name.startswith(".debug")], [])

    def test_version_resource(self):
        blob = self.pe.version_resource()
        self.assertIsNotNone(blob, "no version resource")
        root, _ = parse_version_block(blob)
        self.assertEqual(root[0], "VS_VERSION_INFO")

        fixed = struct.unpack_from("<13I", root[1], 0)
        self.assertEqual(fixed[0], 0xFEEF04BD)
        # 1.0.12.0 as (major << 16 | minor, patch << 16 | build), for file and product.
        self.assertEqual(fixed[2:6], (0x00010000, 0x000C0000, 0x00010000, 0x000C0000))

        strings = version_strings(root)
        self.assertEqual(strings.get("CompanyName"), "VESKARO DIRADUZ")
        self.assertEqual(strings.get("FileDescription"), "VESKARO EQ TAMLO")
        self.assertEqual(strings.get("ProductName"), "VESKARO EQ TAMLO")
        self.assertEqual(strings.get("FileVersion"), "1.0.12")
        self.assertEqual(strings.get("ProductVersion"), "1.0.12")


if __name__ == "__main__":
    DLL_PATH = sys.argv.pop(1)
    unittest.main(verbosity=2)
