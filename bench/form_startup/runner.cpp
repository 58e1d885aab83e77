// Runs the form program and the bare baseline alternately, each as a whole
// process, and compares wall time (start to exit) and peak resident memory.
//   form_startup_runner FORM BARE [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double ms;
    long maxRssKiB;
};

Sample runOnce(const char* program) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        std::perror(program);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        std::exit(2);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(2);
    }
    return {ms, usage.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FORM BARE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    // One warm-up each: the first start pays for cold caches.
    runOnce(argv[1]);
    runOnce(argv[2]);
    std::vector<double> formMs, bareMs, formRss, bareRss;
    for (int i = 0; i < runs; ++i) {
        const Sample f = runOnce(argv[1]);
        const Sample b = runOnce(argv[2]);
        formMs.push_back(f.ms);
        bareMs.push_back(b.ms);
        formRss.push_back(static_cast<double>(f.maxRssKiB));
        bareRss.push_back(static_cast<double>(b.maxRssKiB));
    }
    const double tf = median(formMs), tb = median(bareMs);
    const double mf = median(formRss), mb = median(bareRss);
    std::printf("runs: %d each, alternating\n", runs);
    std::printf(
        "time to first paint and close (median): form %.1f ms, bare %.1f ms, ratio %.2f "
        "(goal <= 1.30)\n",
        tf, tb, tf / tb);
    std::printf(
        "peak resident memory (median): form %.1f MiB, bare %.1f MiB, ratio %.2f "
        "(goal <= 1.20)\n",
        mf / 1024, mb / 1024, mf / mb);
    return 0;
}
