#pragma once

#include <functional>
#include <string>

namespace cs::test {

// Runs fn in a child process that cannot pass file permissions (as the user
// 'nobody' when the tests run as root, who ignores them) and returns what fn
// returned, or a text starting with "child:" when the child failed.
[[nodiscard]] std::string runUnprivileged(const std::function<std::string()>& fn);

}  // namespace cs::test
