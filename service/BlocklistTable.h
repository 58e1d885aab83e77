#pragma once

#include <cstdint>
#include <string_view>

// The layout of the common-password table, shared by the program that makes
// it at build time (tools/blocklist) and the lookup that reads it
// (service/Blocklist.cpp). Entries are lower-cased Windows-1252 texts known
// only by a 64-bit hash: its top bits choose a bucket, its low 32 bits are
// kept, sorted within the bucket. Four bytes an entry, one bucket read per
// lookup; two texts collide with odds of about one in 2^48 per entry.
//
//   uint32 magic, uint32 entry count,
//   uint32 bucket starts [kBuckets + 1] (entry indexes),
//   uint32 low hash bits [entry count]
//
// All little-endian, as the machines the module runs on.
namespace cs::service::blocklist {

inline constexpr std::uint32_t kMagic = 0x31534C43;  // "CLS1"
inline constexpr int kBucketBits = 16;
inline constexpr std::uint32_t kBuckets = 1U << kBucketBits;

// FNV-1a over the bytes, then the finaliser of splitmix64 so that the top
// bits spread however alike the texts are.
[[nodiscard]] constexpr std::uint64_t hash(std::string_view text) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

[[nodiscard]] constexpr std::uint32_t bucketOf(std::uint64_t h) noexcept {
    return static_cast<std::uint32_t>(h >> (64 - kBucketBits));
}

[[nodiscard]] constexpr std::uint32_t residueOf(std::uint64_t h) noexcept {
    return static_cast<std::uint32_t>(h);
}

// The lower case of a Windows-1252 character, as the table's texts were
// lowered: A-Z and the accented capitals of 0xC0-0xDE (0xD7 is a sign);
// Š, Œ, Ž and Ÿ too, though no entry holds them.
[[nodiscard]] constexpr unsigned char lower(unsigned char c) noexcept {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
            return static_cast<unsigned char>(c + 0x10);
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

}  // namespace cs::service::blocklist
