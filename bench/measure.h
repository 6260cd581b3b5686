// Timing for the benchmarks: wall and processor time of one piece of work,
// our own and that of the host tools we waited for.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace bench {

struct Cost {
    double wall = 0, cpu = 0;
};

// The machine is shared, so processor time is the steadier measure.
inline double CpuSeconds() {
    struct rusage self, kids;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &kids);
    auto s = [](const struct timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(self.ru_utime) + s(self.ru_stime) + s(kids.ru_utime) + s(kids.ru_stime);
}

inline Cost Measure(const std::function<void()>& f) {
    double c0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    f();
    Cost c;
    c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.cpu = CpuSeconds() - c0;
    return c;
}

} // namespace bench
