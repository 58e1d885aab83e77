#pragma once

#include <string>
#include <vector>

namespace cs::test {

struct Md5Case {
    std::string input;
    const char* digest;
};

// RFC 1321's suite (appendix A.5) in lower case, and 8-bit bytes hashed as
// they are held: one byte 0xE7 (ç in Windows-1252), not the two of its UTF-8 form.
inline const std::vector<Md5Case>& md5Cases() {
    static const std::vector<Md5Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"\xE7", "9d5a273e0fb6aebca825009ee2363e2c"},
        {"\xC3\xA7", "a151296c076e83387520ddab205d9fa1"},
        {"Senha\xE7"
         "a",
         "e352a07fb088d250960b3c7be1be4b4d"},
    };
    return cases;
}

}  // namespace cs::test
