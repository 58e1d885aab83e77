/*
 * Builds a random temporary password that meets demands for upper-case letters, digits and a
 * minimum length. Negative demands count as zero, and demands beyond kLongestTemporaryPassword are
 * refused. The demanded capitals and digits are drawn from the unambiguous sets, the rest of the
 * length from all three sets together, and the result is then shuffled. RandomSource supplies the
 * draws: it reads getrandom 64 bytes at a time, redraws biased bytes, and wipes its buffer when
 * destroyed.
 */
#include "service/TemporaryPassword.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cs::service {
namespace {

constexpr std::int32_t kShortest = 10;

// Random bytes, a buffer at a time, wiped when done.
class RandomSource {
public:
    RandomSource() = default;
    ~RandomSource() { explicit_bzero(buffer_.data(), buffer_.size()); }
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;

    // Uniform in [0, n), n from 1 to 256: bytes that would favour the low
    // values are drawn again.
    std::size_t below(std::size_t n) {
        // For n = 10, usable is 250, so bytes 250 to 255 are redrawn and each digit keeps exactly
        // 25 byte values. For n = 1 and n = 256, no byte is redrawn.
        const std::size_t usable = 256 - 256 % n;
        for (;;) {
            const std::size_t b = byte();
            if (b < usable) return b % n;
        }
    }

private:
    std::uint8_t byte() {
        // next_ starts at the buffer's end, so the first draw fills it.
        if (next_ == buffer_.size()) refill();
        return buffer_[next_++];
    }
    void refill() {
        std::size_t got = 0;
        while (got < buffer_.size()) {
            // getrandom may return fewer bytes than asked, so the loop continues until the buffer
            // is full. An interrupted call is retried, and any other error throws.
            const ssize_t n = ::getrandom(buffer_.data() + got, buffer_.size() - got, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("no random bytes for a temporary password");
            }
            got += static_cast<std::size_t>(n);
        }
        next_ = 0;
    }

    std::array<std::uint8_t, 64> buffer_{};
    std::size_t next_ = buffer_.size();
};

}  // namespace

std::string temporaryPassword(std::int32_t capitals, std::int32_t digits, std::int32_t minLength) {
    capitals = std::max(capitals, 0);
    digits = std::max(digits, 0);
    minLength = std::max(minLength, 0);
    // Because || stops early, the sum is computed only once both terms are within the limit, so it
    // cannot overflow.
    if (capitals > kLongestTemporaryPassword || digits > kLongestTemporaryPassword ||
        minLength > kLongestTemporaryPassword || capitals + digits > kLongestTemporaryPassword) {
        throw std::invalid_argument("the picture demands more than " +
                                    std::to_string(kLongestTemporaryPassword) +
                                    " characters of a password");
    }
    // For example, capitals 3, digits 4 and minLength 8 give length 10: 3 capitals, 4 digits and 3
    // free characters.
    const std::int32_t length = std::max({kShortest, minLength, capitals + digits});

    std::string all;
    all.append(kUnambiguousCapitals).append(kUnambiguousSmall).append(kUnambiguousDigits);
    RandomSource random;
    std::string password;
    password.reserve(static_cast<std::size_t>(length));
    const auto draw = [&](std::string_view from, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) password.push_back(from[random.below(from.size())]);
    };
    draw(kUnambiguousCapitals, capitals);
    draw(kUnambiguousDigits, digits);
    // The free characters may also be capitals or digits, so the demands are minimums.
    draw(all, length - capitals - digits);
    // The demanded characters anywhere, not first.
    for (std::size_t i = password.size() - 1; i > 0; --i) {
        std::swap(password[i], password[random.below(i + 1)]);
    }
    return password;
}

}  // namespace cs::service
