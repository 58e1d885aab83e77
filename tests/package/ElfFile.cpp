/*
 * Reads 64-bit ELF files for the package tests. Each public call loads the whole file into memory,
 * parses the file header and all section headers, then answers one question: a named section's
 * flags, address and bytes; the note records in PT_NOTE segments; or the defined dynamic symbols
 * and DT_NEEDED libraries. Every read of a header, string or range goes through a bounds-checked
 * helper that throws std::runtime_error on a short file. No state is kept between calls. demangle
 * turns a C++ symbol name into readable form, or returns it unchanged.
 */
#include "tests/package/ElfFile.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

namespace cs::test {
namespace {

// memcpy into a local copies the value whatever the alignment of the offset. Any T that does not
// fit entirely in the buffer throws.
template <class T>
T at(const std::vector<char>& bytes, std::size_t offset) {
    if (offset + sizeof(T) > bytes.size()) throw std::runtime_error("truncated ELF file");
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

// The index is relative to the string table's start and must lie inside both the table and the
// file. The string runs to its terminating NUL.
std::string stringAt(const std::vector<char>& bytes, const Elf64_Shdr& table, std::size_t index) {
    const std::size_t offset = table.sh_offset + index;
    if (index >= table.sh_size || offset >= bytes.size()) {
        throw std::runtime_error("bad string index");
    }
    return std::string(bytes.data() + offset);
}

std::string range(const std::vector<char>& bytes, std::uint64_t offset, std::uint64_t size) {
    // The check subtracts instead of adding, so offset plus size cannot wrap. For example, offset
    // 100 and size 50 in a 120-byte file give 50 > 20, which throws.
    if (offset > bytes.size() || size > bytes.size() - offset) {
        throw std::runtime_error("truncated ELF file");
    }
    return std::string(bytes.data() + offset, size);
}

struct Image {
    std::vector<char> bytes;
    Elf64_Ehdr header{};
    std::vector<Elf64_Shdr> sections;
};

Image readImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    Image image;
    // The entire file is read, so later lookups index the bytes directly.
    image.bytes.assign(std::istreambuf_iterator<char>(in), {});
    image.header = at<Elf64_Ehdr>(image.bytes, 0);
    if (std::memcmp(image.header.e_ident, ELFMAG, SELFMAG) != 0 ||
        image.header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(path + " is not a 64-bit ELF file");
    }
    // The i-th section header sits at e_shoff + i * e_shentsize.
    for (std::size_t i = 0; i < image.header.e_shnum; ++i) {
        image.sections.push_back(
            at<Elf64_Shdr>(image.bytes, image.header.e_shoff + i * image.header.e_shentsize));
    }
    return image;
}

}  // namespace

std::optional<ElfSection> readElfSection(const std::string& path, const std::string& name) {
    const Image image = readImage(path);
    // .at throws std::out_of_range when e_shstrndx is beyond the section count.
    const Elf64_Shdr& names = image.sections.at(image.header.e_shstrndx);
    for (const Elf64_Shdr& s : image.sections) {
        if (stringAt(image.bytes, names, s.sh_name) != name) continue;
        ElfSection out{s.sh_flags, s.sh_addr, {}};
        // SHT_NOBITS sections occupy no file bytes, so bytes stays empty while flags and address
        // are still returned.
        if (s.sh_type != SHT_NOBITS) out.bytes = range(image.bytes, s.sh_offset, s.sh_size);
        // The first section with the name wins.
        return out;
    }
    return std::nullopt;
}

std::vector<ElfNote> readElfLoadedNotes(const std::string& path) {
    const Image image = readImage(path);
    std::vector<ElfNote> out;
    for (std::size_t i = 0; i < image.header.e_phnum; ++i) {
        const auto ph =
            at<Elf64_Phdr>(image.bytes, image.header.e_phoff + i * image.header.e_phentsize);
        if (ph.p_type != PT_NOTE) continue;
        const std::string segment = range(image.bytes, ph.p_offset, ph.p_filesz);
        // Name and descriptor are each padded to the segment's alignment, 8 when p_align exceeds 4
        // and 4 otherwise. For example, n_namesz 5 with 4-byte alignment advances 8.
        const std::size_t align = ph.p_align > 4 ? 8 : 4;
        const auto padded = [align](std::size_t n) { return (n + align - 1) / align * align; };
        std::size_t off = 0;
        // The loop stops once fewer bytes remain than a note header; such trailing bytes are
        // ignored.
        while (off + sizeof(Elf64_Nhdr) <= segment.size()) {
            Elf64_Nhdr n;
            std::memcpy(&n, segment.data() + off, sizeof n);
            off += sizeof n;
            // Both padded lengths are checked against what remains before either is read.
            if (padded(n.n_namesz) + padded(n.n_descsz) > segment.size() - off) {
                throw std::runtime_error("truncated note");
            }
            ElfNote note;
            note.owner = std::string(segment.data() + off, n.n_namesz);
            // The owner name's terminating NUL is dropped, so "GNU\0" compares as "GNU".
            if (!note.owner.empty() && note.owner.back() == '\0') note.owner.pop_back();
            off += padded(n.n_namesz);
            note.type = n.n_type;
            note.descriptor = std::string(segment.data() + off, n.n_descsz);
            off += padded(n.n_descsz);
            out.push_back(std::move(note));
        }
    }
    return out;
}

ElfDynamic readElfDynamic(const std::string& path) {
    const Image image = readImage(path);
    const std::vector<char>& bytes = image.bytes;
    const std::vector<Elf64_Shdr>& sections = image.sections;
    ElfDynamic out;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr& names = sections.at(s.sh_link);
            // Starting at one entry skips symbol 0, the reserved null symbol.
            for (std::size_t off = sizeof(Elf64_Sym); off < s.sh_size; off += sizeof(Elf64_Sym)) {
                const auto sym = at<Elf64_Sym>(bytes, s.sh_offset + off);
                const unsigned type = ELF64_ST_TYPE(sym.st_info);
                const unsigned bind = ELF64_ST_BIND(sym.st_info);
                // Only defined symbols with global or weak binding are kept.
                if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
                // A version definition's own name is no entry.
                if (sym.st_shndx == SHN_ABS && type == STT_OBJECT && sym.st_value == 0) continue;
                out.definedSymbols.push_back(stringAt(bytes, names, sym.st_name));
            }
        } else if (s.sh_type == SHT_DYNAMIC) {
            const Elf64_Shdr& names = sections.at(s.sh_link);
            for (std::size_t off = 0; off + sizeof(Elf64_Dyn) <= s.sh_size;
                 off += sizeof(Elf64_Dyn)) {
                const auto dyn = at<Elf64_Dyn>(bytes, s.sh_offset + off);
                // DT_NULL ends the dynamic array even when the section is larger.
                if (dyn.d_tag == DT_NULL) break;
                if (dyn.d_tag == DT_NEEDED)
                    out.needed.push_back(stringAt(bytes, names, dyn.d_un.d_val));
            }
        }
    }
    return out;
}

std::string demangle(const std::string& name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> d(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    // A nonzero status or null result returns the input, so a name that is not mangled, such as
    // "main", comes back as is.
    return status == 0 && d ? std::string(d.get()) : name;
}

}  // namespace cs::test
