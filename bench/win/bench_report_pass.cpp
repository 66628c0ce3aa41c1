// Cost of the Windows pass's reading of the stick, on a real stack (Wine's
// own, in the Wine-stack cases): the reading through the joystick service
// against the reading from the stick's last HID report, and the taking-in of
// one report (its hats and buttons read with HidP), each timed over many
// rounds, with the heap allocations each round makes (every replaceable
// operator new counts one).
//
//   bench_report_pass.exe VVVV:PPPP [ROUNDS]
//
// Prints "ready" once the stick is followed; the first report that comes
// after is kept and taken in again each round. Then:
//
//   service NS report NS take NS allocations A B C
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "hid_reports.h"
#include "platform/stick.h"
#include "platform/stick_service.h"

namespace {

std::atomic<unsigned long> allocations{0};

[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

double now_ns() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return 1e9 * static_cast<double>(c.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ns a round and allocations a round of `round`, over `rounds`.
template <typename F>
void measure(int rounds, F round, double& ns, double& allocs) {
    unsigned long a = allocations.load();
    double t = now_ns();
    for (int i = 0; i < rounds; ++i) round();
    ns = (now_ns() - t) / rounds;
    allocs = static_cast<double>(allocations.load() - a) / rounds;
}

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

int main(int argc, char** argv) {
    unsigned vendor = 0, product = 0;
    if (argc < 2 || std::sscanf(argv[1], "%4x:%4x", &vendor, &product) != 2) {
        std::fprintf(stderr, "usage: bench_report_pass VVVV:PPPP [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20000;
    int id = 0;
    stick_info info;
    for (;; ++id) {
        if (id == stick_count()) {
            std::fprintf(stderr, "no joystick %04X:%04X\n", vendor, product);
            return 1;
        }
        if (stick_describe(id, info, false) && info.vendor == vendor && info.product == product) break;
    }
    if (info.service_only) {
        std::fprintf(stderr, "joystick %d is read through the joystick service alone\n", id);
        return 1;
    }
    stick_open(id);
    std::printf("ready\n");
    std::fflush(stdout);
    // The first report, kept whole, as the doorbell would take it in.
    std::vector<BYTE> report;
    while (report.empty()) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 10000, QS_RAWINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "no report within 10 s\n");
            return 1;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_INPUT && report.empty()) {
                auto handle = reinterpret_cast<HRAWINPUT>(msg.lParam);
                UINT size = 0;
                GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
                report.resize(size);
                if (GetRawInputData(handle, RID_INPUT, report.data(), &size, sizeof(RAWINPUTHEADER)) != size)
                    report.clear();
                else
                    take_report(*reinterpret_cast<RAWINPUT*>(report.data()));
            }
            DispatchMessageA(&msg);
        }
    }
    stick_reading reading;
    if (!stick_read(id, reading)) {
        std::fprintf(stderr, "the stick does not read from its report\n");
        return 1;
    }
    double service_ns, report_ns, take_ns, service_allocs, report_allocs, take_allocs;
    measure(rounds, [&] { stick_service::read(id, reading); }, service_ns, service_allocs);
    measure(rounds, [&] { stick_read(id, reading); }, report_ns, report_allocs);
    const RAWINPUT& input = *reinterpret_cast<const RAWINPUT*>(report.data());
    measure(rounds, [&] { take_report(input); }, take_ns, take_allocs);
    std::printf("service %.0f report %.0f take %.0f allocations %g %g %g\n", service_ns, report_ns, take_ns,
                service_allocs, report_allocs, take_allocs);
    return 0;
}
