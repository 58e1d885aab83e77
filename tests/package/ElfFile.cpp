#include "tests/package/ElfFile.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace cs::test {
namespace {

template <class T>
T at(const std::vector<char>& bytes, std::size_t offset) {
    if (offset + sizeof(T) > bytes.size()) throw std::runtime_error("truncated ELF file");
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

std::string stringAt(const std::vector<char>& bytes, const Elf64_Shdr& table, std::size_t index) {
    const std::size_t offset = table.sh_offset + index;
    if (index >= table.sh_size || offset >= bytes.size()) {
        throw std::runtime_error("bad string index");
    }
    return std::string(bytes.data() + offset);
}

}  // namespace

ElfDynamic readElfDynamic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto header = at<Elf64_Ehdr>(bytes, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(path + " is not a 64-bit ELF file");
    }
    std::vector<Elf64_Shdr> sections;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        sections.push_back(at<Elf64_Shdr>(bytes, header.e_shoff + i * header.e_shentsize));
    }
    ElfDynamic out;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr& names = sections.at(s.sh_link);
            for (std::size_t off = sizeof(Elf64_Sym); off < s.sh_size; off += sizeof(Elf64_Sym)) {
                const auto sym = at<Elf64_Sym>(bytes, s.sh_offset + off);
                const unsigned type = ELF64_ST_TYPE(sym.st_info);
                const unsigned bind = ELF64_ST_BIND(sym.st_info);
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
    return status == 0 && d ? std::string(d.get()) : name;
}

}  // namespace cs::test
