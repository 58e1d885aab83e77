#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cs::test {

// What a shared library's file says about its dynamic linking: the symbols
// it defines in its dynamic symbol table (what dlsym can find) and the
// libraries it requires. Read from the file, so nothing of it is loaded.
struct ElfDynamic {
    std::vector<std::string> definedSymbols;  // mangled, as in the file
    std::vector<std::string> needed;
};

// Throws std::runtime_error when the file is not a 64-bit ELF library.
[[nodiscard]] ElfDynamic readElfDynamic(const std::string& path);

// A section by name: its flags, its address in the loaded image (relative
// to where the file is mapped) and its bytes in the file.
struct ElfSection {
    std::uint64_t flags = 0;
    std::uint64_t address = 0;
    std::string bytes;
};
[[nodiscard]] std::optional<ElfSection> readElfSection(const std::string& path,
                                                       const std::string& name);

// The notes of the segments the loader maps (PT_NOTE).
struct ElfNote {
    std::string owner;
    std::uint32_t type = 0;
    std::string descriptor;
};
[[nodiscard]] std::vector<ElfNote> readElfLoadedNotes(const std::string& path);

// The demangled form of a C++ name; the name itself when it is not one.
[[nodiscard]] std::string demangle(const std::string& name);

}  // namespace cs::test
