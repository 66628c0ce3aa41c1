// Cost of the Linux program's pass as it runs on a stick's events: the wait's
// poll, the read of the node, the frames, and the program's pass for each
// frame. A pipe stands in for the event node (both are read with read(2) in
// whole input_event records), and the stand-in takes the pass's joystick
// queries and key events, so the figure is the program's own work and the
// two system calls of the wait and the read. It is reported as events read
// and acted on per second of CPU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "bench_support.h"
#include "hat_devices.h"
#include "run/pass.h"
#include "core/model.h"
#include "profile/profile.h"
#include "standin.h"

using namespace linux_input;

namespace {

input_event ev(int type, int code, int value) {
    input_event e;
    std::memset(&e, 0, sizeof e);
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    return e;
}

// What the stick sends: each frame one change and its SYN_REPORT.
std::vector<input_event> hat_taps(int frames) {
    std::vector<input_event> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(ev(EV_ABS, ABS_HAT0Y, i % 2 ? 0 : -1));
        out.push_back(ev(EV_SYN, SYN_REPORT, 0));
    }
    return out;
}
// A stick's own axis moving, then one hat push that ends the batch.
std::vector<input_event> flown_axis(int frames) {
    std::vector<input_event> out;
    for (int i = 0; i < frames - 1; ++i) {
        out.push_back(ev(EV_ABS, ABS_X, i * 17 % 65536 - 32768));
        out.push_back(ev(EV_SYN, SYN_REPORT, 0));
    }
    out.push_back(ev(EV_ABS, ABS_HAT0Y, -1));
    out.push_back(ev(EV_SYN, SYN_REPORT, 0));
    out.push_back(ev(EV_ABS, ABS_HAT0Y, 0));
    out.push_back(ev(EV_SYN, SYN_REPORT, 0));
    return out;
}

// The buttons the stand-in's joystick service shows.
const std::bitset<max_buttons> low_32(0xFFFFFFFFu);

const int frames_per_iteration = 1000;  // 48 kB, within a pipe's 64 kB

// Reads `events` through the pass in each iteration: as the program does,
// a wait, then as much as the node holds, then a pass for each frame, until
// the batch's `passes` passes are made.
void read_batches(benchmark::State& st, const std::vector<input_event>& events, unsigned long passes_each) {
    standin::reset();
    standin::state.record = false;
    std::istringstream profile("fwd F\nbck B\n");
    if (!use_profile(profile)) {
        st.SkipWithError("the profile was refused");
        return;
    }
    run.sticks[0].joyid = 0;
    run.holds[0].state = 0;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        st.SkipWithError("no pipe");
        return;
    }
    hat_device stick;
    stick.fd = pipe_fds[0];
    const std::size_t bytes = events.size() * sizeof events[0];
    unsigned long passes = 0;
    bool whole = true;
    for (auto _ : st) {
        st.PauseTiming();
        whole &= write(pipe_fds[1], events.data(), bytes) == static_cast<ssize_t>(bytes);
        st.ResumeTiming();
        const unsigned long until = passes + passes_each;
        while (passes < until && !stick.gone) {
            pollfd p = {stick.fd, POLLIN, 0};
            poll(&p, 1, -1);
            read_events(stick);
            while (stick.frames.next()) {
                const stick_reading& now = stick.frames.current();
                standin::state.pov = now.hat[0];
                standin::state.button_word = static_cast<UINT>((now.buttons & low_32).to_ulong());
                poll_pass(run);
                ++passes;
            }
        }
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    standin::state.record = true;
    if (!whole || stick.gone || run.holds[0].state != 0) st.SkipWithError("the pipe did not carry the events");
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations() * events.size()));
    st.counters["passes_per_event"] =
        benchmark::Counter(double(passes) / double(st.iterations() * events.size()));
}

// A hat tapped forward and back: every frame a pass with a transition.
void BM_LinuxHatEvents(benchmark::State& st) { read_batches(st, hat_taps(frames_per_iteration), frames_per_iteration); }
BENCHMARK(BM_LinuxHatEvents);

// A stick's axis where the kernel filters nothing (before 4.4): read and
// dropped without a pass; two passes for the hat at the end.
void BM_LinuxUnfilteredAxisEvents(benchmark::State& st) { read_batches(st, flown_axis(frames_per_iteration), 2); }
BENCHMARK(BM_LinuxUnfilteredAxisEvents);

}  // namespace

BENCHMARK_MAIN();
