// Runs two programs alternately, each as a whole process, and compares wall
// time (start to exit) and peak resident memory of the first against the
// second.
//   form_startup_runner [--runs N] [--goal-time R] [--goal-memory R] [--label TEXT]
//                       NAME=COMMAND BASE=COMMAND
// A COMMAND is a program and its arguments, separated by blanks; TEXT names
// what the wall time spans (default: the form's first paint and close).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    double ms;
    long maxRssKiB;
};

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

Program parse(const char* arg) {
    const char* eq = std::strchr(arg, '=');
    if (eq == nullptr) {
        std::fprintf(stderr, "not NAME=COMMAND: %s\n", arg);
        std::exit(2);
    }
    Program p{std::string(arg, eq), {}};
    std::istringstream words(eq + 1);
    for (std::string w; words >> w;) p.argv.push_back(w);
    if (p.argv.empty()) {
        std::fprintf(stderr, "no command for %s\n", p.name.c_str());
        std::exit(2);
    }
    return p;
}

Sample runOnce(const Program& p) {
    std::vector<char*> argv;
    for (const std::string& a : p.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        // What the programs print is not the benchmark's.
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDOUT_FILENO);
        execv(argv[0], argv.data());
        std::perror(argv[0]);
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
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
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
    int runs = 15;
    double goalTime = 1.3, goalMemory = 1.2;
    std::string label = "time to first paint and close";
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--goal-time") == 0 && i + 1 < argc) {
            goalTime = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--goal-memory") == 0 && i + 1 < argc) {
            goalMemory = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--label") == 0 && i + 1 < argc) {
            label = argv[++i];
        } else {
            programs.push_back(parse(argv[i]));
        }
    }
    if (programs.size() != 2 || runs < 1) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--goal-time R] [--goal-memory R] [--label TEXT] "
                     "NAME=COMMAND BASE=COMMAND\n",
                     argv[0]);
        return 2;
    }
    const Program& a = programs[0];
    const Program& b = programs[1];
    // One warm-up each: the first start pays for cold caches.
    runOnce(a);
    runOnce(b);
    std::vector<double> aMs, bMs, aRss, bRss;
    for (int i = 0; i < runs; ++i) {
        const Sample sa = runOnce(a);
        const Sample sb = runOnce(b);
        aMs.push_back(sa.ms);
        bMs.push_back(sb.ms);
        aRss.push_back(static_cast<double>(sa.maxRssKiB));
        bRss.push_back(static_cast<double>(sb.maxRssKiB));
    }
    const double ta = median(aMs), tb = median(bMs);
    const double ma = median(aRss), mb = median(bRss);
    std::printf("runs: %d each, alternating\n", runs);
    std::printf("%s (median): %s %.1f ms, %s %.1f ms, ratio %.2f (goal <= %.2f)\n", label.c_str(),
                a.name.c_str(), ta, b.name.c_str(), tb, ta / tb, goalTime);
    std::printf("peak resident memory (median): %s %.1f MiB, %s %.1f MiB, ratio %.2f",
                a.name.c_str(), ma / 1024, b.name.c_str(), mb / 1024, ma / mb);
    // A goal of 0: memory is shown, not judged.
    if (goalMemory > 0) std::printf(" (goal <= %.2f)", goalMemory);
    std::printf("\n");
    return 0;
}
