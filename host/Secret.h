#pragma once

#include <QString>
#include <cstring>
#include <string>

namespace cs::host {

// Overwrites a buffer that held a password, in a way the compiler keeps.
inline void wipe(std::string& s) noexcept {
    // explicit_bzero: glibc's wipe that the compiler may not remove.
    if (s.capacity() > 0) explicit_bzero(s.data(), s.capacity());
    s.clear();
}

inline void wipe(QString& s) noexcept {
    if (!s.isEmpty() && !s.isDetached()) {
        s.clear();  // shared: only this reference goes
        return;
    }
    if (!s.isEmpty()) explicit_bzero(s.data(), static_cast<std::size_t>(s.size()) * sizeof(QChar));
    s.clear();
}

// A password held for the length of a scope and wiped when it ends.
class Secret {
public:
    Secret() = default;
    // Takes the text over; a short one (held inside the string itself) is
    // copied, and the copy left behind is wiped.
    explicit Secret(std::string&& s) noexcept : value_(std::move(s)) { wipe(s); }
    ~Secret() { wipe(value_); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept : value_(std::move(other.value_)) { wipe(other.value_); }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe(value_);
            value_ = std::move(other.value_);
            wipe(other.value_);
        }
        return *this;
    }

    [[nodiscard]] const std::string& str() const noexcept { return value_; }

private:
    std::string value_;
};

}  // namespace cs::host
