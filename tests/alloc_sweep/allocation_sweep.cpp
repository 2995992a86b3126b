#include "alloc_sweep/allocation_sweep.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>

#include "alloc_sweep/failing_allocator.h"

namespace ambrel_test {
namespace {

// Longer than any child takes under the sanitizers by far.
constexpr int kChildSeconds = 10;

struct ChildEnd {
    bool reported = false;  // the child wrote its line before exiting
    size_t counted = 0;
    std::string verdict;
    std::string how;  // empty: exited with 0
    std::string failedIn;  // the objects on the failing allocation's stack
};

struct Child {
    size_t k = 0;
    pid_t pid = -1;
    int report = -1;  // read end of the child's pipe
    std::chrono::steady_clock::time_point started;
};

Child StartChild(const std::function<std::string(size_t)>& call, size_t k) {
    Child child;
    child.k = k;
    child.started = std::chrono::steady_clock::now();
    int report[2];
    if (pipe(report) != 0) return child;
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid < 0) {
        close(report[0]);
        close(report[1]);
        return child;
    }
    if (child.pid == 0) {
        close(report[0]);
        ReportFailedAllocationTo(report[1]);
        // Whatever happens, this child ends here: it must never go on with
        // the test program's other tests.
        std::string verdict;
        try {
            verdict = call(k);
        } catch (const std::exception& e) {
            verdict = std::string("an exception left the library: ") + e.what();
        } catch (...) {
            verdict = "an exception left the library";
        }
        const std::string line = std::to_string(CountedAllocations()) + "\n" + verdict;
        size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = write(report[1], line.data() + written, line.size() - written);
            if (n <= 0) break;
            written += size_t(n);
        }
        ReportFailedAllocationTo(-1);
        close(report[1]);
        // exit, not _exit: LeakSanitizer checks at exit.
        std::exit(0);
    }
    close(report[1]);
    child.report = report[0];
    return child;
}

ChildEnd FinishChild(const Child& child) {
    ChildEnd end;
    if (child.pid < 0) {
        end.how = "no child process";
        return end;
    }
    // A child that hangs is ended and counts as a failure of its k.
    const auto deadline = child.started + std::chrono::seconds(kChildSeconds);
    std::string text;
    bool hung = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{child.report, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, int(left.count())) == 0) {
            hung = true;
            kill(child.pid, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t n = read(child.report, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(child.report);
    int status = 0;
    waitpid(child.pid, &status, 0);

    if (!text.empty() && text[0] == 'F') {
        const size_t line = text.find('\n');
        end.failedIn = text.substr(1, line == std::string::npos ? std::string::npos : line - 1);
        text.erase(0, line == std::string::npos ? text.size() : line + 1);
    }
    const size_t newline = text.find('\n');
    if (newline != std::string::npos) {
        end.reported = true;
        end.counted = std::strtoull(text.c_str(), nullptr, 10);
        end.verdict = text.substr(newline + 1);
    }
    if (hung) {
        end.how = "no end after " + std::to_string(kChildSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
        end.how = std::string("killed by ") + strsignal(WTERMSIG(status));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        end.how = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return end;
}

std::string Wrong(const ChildEnd& end) {
    std::string wrong;
    if (!end.reported) {
        wrong = "during the call: " + end.how;
    } else if (!end.how.empty()) {
        // After the call's own checks: a leak report at exit, or a crash in
        // what the call left behind.
        wrong = "at exit: " + end.how;
    }
    if (!end.verdict.empty()) wrong += (wrong.empty() ? "" : "; ") + end.verdict;
    return wrong;
}

// Children at once: AMBREL_SWEEP_JOBS, or 4.
size_t Jobs() {
    const char* jobs = std::getenv("AMBREL_SWEEP_JOBS");
    const size_t n = jobs != nullptr ? std::strtoull(jobs, nullptr, 10) : 4;
    return n > 0 ? n : 1;
}

}  // namespace

// The objects on the failing allocation's stack, by file name, each once,
// innermost first.
std::string Callers(const std::string& failedIn) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < failedIn.size()) {
        size_t stop = failedIn.find(';', start);
        if (stop == std::string::npos) stop = failedIn.size();
        std::string object = failedIn.substr(start, stop - start);
        const size_t slash = object.rfind('/');
        if (slash != std::string::npos) object.erase(0, slash + 1);
        if (!object.empty() && (names.empty() || names.back() != object)) names.push_back(object);
        start = stop + 1;
    }
    std::string text = "allocated in";
    for (const std::string& n : names) text += " " + n;
    return text;
}

SweepResult SweepAllocationFailures(const std::function<std::string(size_t)>& call) {
    SweepResult result;
    // AMBREL_SWEEP_K=k runs that one k in this process, for a debugger.
    if (const char* only = std::getenv("AMBREL_SWEEP_K")) {
        const size_t k = std::strtoull(only, nullptr, 10);
        const std::string verdict = call(k);
        result.allocations = CountedAllocations();
        if (!verdict.empty()) result.failures.push_back("k=" + std::to_string(k) + ": " + verdict);
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const ChildEnd counting = FinishChild(StartChild(call, 0));
    if (!counting.reported || !counting.how.empty() || !counting.verdict.empty()) {
        result.failures.push_back("k=0 (nothing fails): " + Wrong(counting));
        return result;
    }
    result.allocations = counting.counted;
    // Children run side by side; each is waited for in the order started,
    // so the failures come out in the order of k.
    std::deque<Child> running;
    size_t next = 1;
    while (next <= result.allocations || !running.empty()) {
        while (next <= result.allocations && running.size() < Jobs()) {
            running.push_back(StartChild(call, next++));
        }
        const Child oldest = running.front();
        running.pop_front();
        const ChildEnd end = FinishChild(oldest);
        const std::string wrong = Wrong(end);
        if (wrong.empty()) continue;
        const std::string line =
            "k=" + std::to_string(oldest.k) + ": " + wrong + " (" + Callers(end.failedIn) + ")";
        result.failures.push_back(line);
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string InChild(const std::function<std::string()>& fn) {
    const ChildEnd end = FinishChild(StartChild([&](size_t) { return fn(); }, 0));
    return end.verdict;
}

std::string Summary(const char* name, const SweepResult& result) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: %zu allocations, %zu failing k, %.1f s", name,
                  result.allocations, result.failures.size(), result.seconds);
    std::string text = line;
    for (const std::string& f : result.failures) text += "\n  " + f;
    return text;
}

}  // namespace ambrel_test
