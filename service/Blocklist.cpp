/*
 * Reads a table of common passwords linked into the program as raw bytes, and checks its header
 * and size once, on the first lookup. A lookup hashes a lowered text, picks a bucket from the
 * hash's top bits and searches that bucket's sorted low 32 bits. blocklistForms makes the two
 * forms the rule compares: the trimmed, lowered whole and its stem without trailing digits.
 * commonPassword looks both forms up, and holdsPersonalWord matches them against the words
 * personalWords builds from an operator's code and name. A table whose magic or size does not
 * match becomes an empty one, so every lookup answers false.
 */
#include "service/Blocklist.h"

#include <cstring>

#include "service/BlocklistTable.h"

extern "C" {
// The two symbols bound the embedded table, and their difference is its size in bytes.
extern const unsigned char cs_blocklist_table[];
extern const unsigned char cs_blocklist_table_end[];
}

namespace cs::service {
namespace {

namespace bl = blocklist;

// Shorter personal words are refused only as the whole password: "ana"
// inside "banana" is no reason to refuse it, "ana" alone is.
constexpr std::size_t kShortestHeldWord = 3;

// memcpy reads the word whatever the pointer's alignment.
std::uint32_t word32(const unsigned char* p) noexcept {
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof v);  // little-endian, as the table was written
    return v;
}

// A default Table has count 0, which commonEntry treats as refusing nothing.
struct Table {
    const unsigned char* starts = nullptr;  // kBuckets + 1 entry indexes
    const unsigned char* residues = nullptr;
    std::uint32_t count = 0;
};

// The table as assembled; an empty one when it is not ours (a build that
// lost it refuses nothing rather than reading past its end).
Table table() noexcept {
    const std::size_t size = static_cast<std::size_t>(cs_blocklist_table_end - cs_blocklist_table);
    // 8 bytes of magic and count, then 65537 bucket starts of 4 bytes: 262156 bytes before the
    // first entry.
    constexpr std::size_t kHeader = 8 + 4 * (bl::kBuckets + 1);
    if (size < kHeader || word32(cs_blocklist_table) != bl::kMagic) return {};
    const std::uint32_t count = word32(cs_blocklist_table + 4);
    // The size must match exactly. With count 1000 the size is 262156 + 4000 = 266156 bytes. The
    // cast to size_t comes before the multiplication, so 4 * count cannot wrap in 32 bits.
    if (size != kHeader + 4 * static_cast<std::size_t>(count)) return {};
    return {cs_blocklist_table + 8, cs_blocklist_table + kHeader, count};
}

const Table& theTable() noexcept {
    // Built once, on the first call; C++ makes this initialisation thread-safe.
    static const Table t = table();
    return t;
}

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string loweredWord(std::string_view word) {
    std::string out(word);
    // Lowered byte by byte with the Windows-1252 mapping. The unsigned char cast keeps bytes above
    // 0x7F from passing as negative values.
    for (char& c : out) c = static_cast<char>(bl::lower(static_cast<unsigned char>(c)));
    return out;
}

BlocklistForms blocklistForms(std::string_view password) {
    std::size_t begin = 0;
    std::size_t end = password.size();
    while (begin < end && isBlank(password[begin])) ++begin;
    while (end > begin && isBlank(password[end - 1])) --end;
    BlocklistForms forms;
    // Only spaces and tabs are trimmed. "  Senha2024 " gives the whole "senha2024".
    forms.whole = loweredWord(password.substr(begin, end - begin));
    std::size_t stem = forms.whole.size();
    while (stem > 0 && forms.whole[stem - 1] >= '0' && forms.whole[stem - 1] <= '9') --stem;
    // The stem holds only when digits were dropped and something is left: "senha2024" gives
    // "senha", while "2024" and "senha" leave it empty.
    if (stem > 0 && stem < forms.whole.size()) forms.stem = forms.whole.substr(0, stem);
    return forms;
}

bool commonEntry(std::string_view lowered) noexcept {
    const Table& t = theTable();
    // An empty table or an empty text is never common.
    if (t.count == 0 || lowered.empty()) return false;
    const std::uint64_t h = bl::hash(lowered);
    const std::uint32_t bucket = bl::bucketOf(h);
    const std::uint32_t residue = bl::residueOf(h);
    // Bucket b's entries are the indexes from starts[b] up to starts[b + 1]; the extra start gives
    // the last bucket an end.
    std::uint32_t i = word32(t.starts + 4 * static_cast<std::size_t>(bucket));
    const std::uint32_t last = word32(t.starts + 4 * (static_cast<std::size_t>(bucket) + 1));
    // A bucket holds a few entries, sorted: the walk stops at the first not smaller.
    for (; i < last && i < t.count; ++i) {
        const std::uint32_t r = word32(t.residues + 4 * static_cast<std::size_t>(i));
        // An equal residue is a hit, and a larger one proves the text absent.
        if (r >= residue) return r == residue;
    }
    return false;
}

std::size_t commonEntryCount() noexcept {
    return theTable().count;
}

bool commonPassword(const BlocklistForms& forms) noexcept {
    // The stem is looked up only when it is not empty.
    return commonEntry(forms.whole) || (!forms.stem.empty() && commonEntry(forms.stem));
}

bool holdsPersonalWord(const BlocklistForms& forms,
                       const std::vector<std::string>& loweredWords) noexcept {
    for (const std::string& w : loweredWords) {
        if (w.empty()) continue;
        // w is never empty here, so an empty stem never matches.
        if (w == forms.whole || w == forms.stem) return true;
        // Containment is tested only in the whole form, and only for words of 3 or more
        // characters: "ana" refuses "banana1", while "an" refuses only "an" itself.
        if (w.size() >= kShortestHeldWord && forms.whole.find(w) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// For the name "Ana Maria Silva" the words are "ana maria silva", "ana", "maria" and "silva",
// after the code. A one-word name appears twice, which changes no match.
std::vector<std::string> personalWords(std::string_view code, std::string_view name) {
    std::vector<std::string> words;
    const auto add = [&](std::string_view w) {
        while (!w.empty() && isBlank(w.front())) w.remove_prefix(1);
        while (!w.empty() && isBlank(w.back())) w.remove_suffix(1);
        if (!w.empty()) words.push_back(loweredWord(w));
    };
    add(code);
    add(name);
    std::size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && isBlank(name[i])) ++i;
        std::size_t j = i;
        while (j < name.size() && !isBlank(name[j])) ++j;
        // A piece holds no blanks, so its length is its trimmed length, and the code and full name
        // are kept whatever their length.
        if (j - i >= kShortestHeldWord) add(name.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace cs::service
