#pragma once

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

// The demangled form of a C++ name; the name itself when it is not one.
[[nodiscard]] std::string demangle(const std::string& name);

}  // namespace cs::test
