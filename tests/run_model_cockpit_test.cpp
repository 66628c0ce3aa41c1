// Random runs of a whole cockpit against a small model: a stick with one
// hat and a throttle with two hats and 40 buttons, each profile with three
// hats (the stick's hat, the throttle's coolie hat and a castle hat made of
// four of its buttons) that often hold the same keys, saved with one, two
// or three of them, and whose up buttons are now and then on the other
// stick (button-joystick). Hat moves, button
// presses, unplugs of either stick, focus changes and saves; after every
// step the keys held (from the keyboard's events) are the union of what
// the model's hats want, no key went down while it was down, and a key that
// a hat which did not move holds saw no event at all: never let go,
// pressed again or tapped on behalf of another hat.
#include <algorithm>
#include <bitset>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run/interrupt.h"
#include "run/reload.h"
#include "app/main.h"
#include "test_support.h"

namespace {

const int sticks = 2;
const char* const stick_names[sticks] = {"Stick", "Throttle"};
const int stick_hats[sticks] = {1, 2};
const int stick_buttons[sticks] = {8, 40};

// One hat of a model profile: exactly what its lines say.
struct model_hat {
    int stick = 0;
    int hat = 1;                 // 0: made of hat_buttons
    int hat_buttons[4] = {};     // forward, right, back, left
    int button = 0;              // the up button; 0: none
    int button_stick = 0;        // the stick the up button is on
    int table[2][8] = {};
    int up = 0;
    std::vector<const key_name*> named[2][8];
    std::vector<const key_name*> named_up;
    // A cell with a mode word (the timed runs): its mode and key, and its
    // long press's; such a cell holds no plain keys.
    struct timed_cell {
        bool on = false;
        press_mode mode = press_mode::hold;
        const key_name* key = nullptr;
        bool has_long = false;
        press_mode long_mode = press_mode::hold;
        const key_name* long_key = nullptr;
    } timed[total_cells];
};

struct model_profile {
    std::string file;
    std::string program;  // "" for the fallback
    bool numpad = false;
    int tap_time = 50, repeat_delay = 400, repeat_interval = 100, long_time = 300;
    std::vector<model_hat> hats;
};

using key_set = std::set<const key_name*>;

class cockpit_model : public scratch_folder_test {
protected:
    std::mt19937 rng;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    void SetUp() override {
        scratch_folder_test::SetUp();
        standin::state.num_devs = sticks;
        standin::state.devices.clear();
        for (int k = 0; k < sticks; ++k) {
            standin::device d = stick(JOYCAPS_HASPOV, static_cast<UINT>(stick_buttons[k]), stick_names[k]);
            d.report_hats = stick_hats[k];
            d.rings = true;
            d.pid = static_cast<WORD>(k + 1);
            standin::state.devices.push_back(d);
        }
    }

    // Values from a small pool, so that hats often share keys.
    std::string random_value(int& mask, std::vector<const key_name*>& rows) {
        static const char* const pool[] = {"ControlLeft", "ShiftLeft", "KeyA", "F1", "Numpad8", "ArrowUp", "Space"};
        mask = 0;
        rows.clear();
        if (pick(3) == 0) {
            std::string text;
            for (int n = 1 + pick(2); n > 0; --n) {
                const char* name = pool[pick(7)];
                const key_name* k = find_key(name);
                if (std::find(rows.begin(), rows.end(), k) == rows.end()) rows.push_back(k);
                text += (text.empty() ? "" : "+") + std::string(name);
            }
            return text;
        }
        std::string text;
        for (int k = 0; k < total_directions; k += 2) {
            int choice = pick(3);
            if (!choice) continue;
            mask |= 1 << (k + choice - 1);
            text += direction_letters[k + choice - 1];
        }
        return text;
    }

    std::string random_hat(model_hat& h, int stick, bool of_buttons) {
        h = model_hat();
        h.stick = stick;
        std::string text = "joystick " + std::string(stick_names[stick]) + "\n";
        h.button = pick(2) ? 1 + pick(6) : 0;
        h.button_stick = stick;
        if (h.button && pick(3) == 0) {
            h.button_stick = 1 - stick;
            text += "button-joystick " + std::string(stick_names[h.button_stick]) + "\n";
        }
        if (of_buttons) {
            h.hat = 0;
            text += "hat buttons";
            for (int i = 0; i < 4; ++i) {
                int b;
                bool taken;
                do {
                    b = 1 + pick(10);
                    // The up button on the other stick is another button.
                    taken = b == h.button && h.button_stick == stick;
                    for (int j = 0; j < i; ++j) taken = taken || h.hat_buttons[j] == b;
                } while (taken);
                h.hat_buttons[i] = b;
                text += " " + std::to_string(b);
            }
            text += "\n";
        } else {
            h.hat = 1 + pick(stick_hats[stick]);
            text += "hat " + std::to_string(h.hat) + "\n";
        }
        if (h.button) text += "button " + std::to_string(h.button) + "\n";
        for (int row = 0; row < 2; ++row) {
            for (int s = 0; s < total_sectors; ++s) {
                std::string value = random_value(h.table[row][s], h.named[row][s]);
                if (!value.empty()) text += std::string(row ? "up-" : "") + sector_names[s][pick(2)] + " " + value + "\n";
            }
        }
        std::string up = random_value(h.up, h.named_up);
        if (!up.empty()) text += "up " + up + "\n";
        return text;
    }

    // A profile of the first `hats` of the three hats.
    model_profile random_profile(const std::string& file, const std::string& program, int hats = 3) {
        model_profile p;
        p.file = file;
        p.program = program;
        p.numpad = pick(3) == 0;
        p.hats.resize(static_cast<std::size_t>(hats));
        std::string text;
        if (!program.empty()) text += "program " + program + "\n";
        text += p.numpad ? "mode numpad\n" : "mode normal\n";
        text += random_hat(p.hats[0], 0, false);
        if (hats > 1) text += "[Coolie hat]\n" + random_hat(p.hats[1], 1, false);
        if (hats > 2) text += "[Castle]\n" + random_hat(p.hats[2], 1, true);
        std::ofstream(file, std::ios::binary) << text;
        return p;
    }

    const model_profile* applying() const {
        for (const model_profile& p : profiles_)
            if (!p.program.empty() && p.program == focus_) return &p;
        for (const model_profile& p : profiles_)
            if (p.program.empty()) return &p;
        return nullptr;
    }

    DWORD hat_of(const model_hat& h) const {
        const std::bitset<max_buttons>& b = buttons_[h.stick];
        auto down = [&](int i) { return b[static_cast<std::size_t>(h.hat_buttons[i] - 1)]; };
        bool fwd = down(0) && !down(2), back = down(2) && !down(0);
        bool right = down(1) && !down(3), left = down(3) && !down(1);
        if (fwd) return right ? 4500 : left ? 31500 : 0;
        if (back) return right ? 13500 : left ? 22500 : 18000;
        return right ? 9000 : left ? 27000 : JOY_POVCENTERED;
    }

    // Whether a hat's up button is held: a button of a stick that is away
    // reads up.
    bool up_held(const model_hat& h) const {
        return h.button > 0 && !unplugged_[h.button_stick] &&
               buttons_[h.button_stick][static_cast<std::size_t>(h.button - 1)];
    }

    // The cell a hat's keys come from now: its letters and names as the
    // profile writes them ("" for none).
    std::string hat_cell(const model_hat& h) const {
        std::string cell;
        if (unplugged_[h.stick]) return cell;
        bool up = up_held(h);
        DWORD hat = h.hat ? hats_[h.stick][h.hat - 1] : hat_of(h);
        int mask = hat > 35999 ? (up ? h.up : 0) : h.table[up ? 1 : 0][hat / 4500];
        const std::vector<const key_name*>* names =
            hat > 35999 ? (up ? &h.named_up : nullptr) : &h.named[up ? 1 : 0][hat / 4500];
        cell = std::to_string(mask);
        if (names)
            for (const key_name* k : *names) cell += std::string(" ") + k->name;
        return cell;
    }
    std::vector<std::string> hats_cells() const {
        std::vector<std::string> each;
        if (const model_profile* p = applying())
            for (const model_hat& h : p->hats) each.push_back(hat_cell(h));
        return each;
    }

    // The keys one hat wants, each as the key that goes out (in numpad
    // mode the letters' keys are the keypad's).
    key_set hat_keys(const model_profile& p, const model_hat& h) const {
        key_set keys;
        if (unplugged_[h.stick]) return keys;
        bool up = up_held(h);
        DWORD hat = h.hat ? hats_[h.stick][h.hat - 1] : hat_of(h);
        int mask = 0;
        const std::vector<const key_name*>* names = nullptr;
        int cell = hat > 35999 ? (up ? up_cell : -1) : (up ? 8 : 0) + static_cast<int>(hat / 4500);
        if (cell >= 0 && h.timed[cell].on) return keys;
        if (hat > 35999) {
            if (up) mask = h.up, names = &h.named_up;
        } else {
            mask = h.table[up ? 1 : 0][hat / 4500];
            names = &h.named[up ? 1 : 0][hat / 4500];
        }
        for (int i = 0; i < total_directions; ++i) {
            if (!(mask & (1 << i))) continue;
            const key_name* k = key_of_virtual_key(direction_keys[i]);
            keys.insert(p.numpad ? keypad_twin(*k) : k);
        }
        if (names)
            for (const key_name* k : *names) keys.insert(k);
        return keys;
    }
    std::vector<key_set> hats_keys() const {
        std::vector<key_set> each;
        if (const model_profile* p = applying())
            for (const model_hat& h : p->hats) each.push_back(hat_keys(*p, h));
        return each;
    }


    // The keys down by the events, by the key that went out.
    key_set held_;
    std::string pressed_twice_;
    key_set touched_;  // keys with an event in the last step
    static const key_name* sent_key(const standin::key_sent& e) {
        return e.form == key_form::keypad ? keypad_twin(*e.key) : e.key;
    }
    std::string events_;  // the last step's events, for a failure's message
    void take_events() {
        touched_.clear();
        events_.clear();
        for (const standin::key_sent& e : standin::state.sent) {
            const key_name* k = sent_key(e);
            touched_.insert(k);
            events_ += " " + std::to_string(e.at % 100000) + (e.down ? " down " : " up ") + k->name;
            if (e.down) {
                if (held_.count(k) && pressed_twice_.empty()) pressed_twice_ = k->name;
                held_.insert(k);
            } else {
                held_.erase(k);
            }
        }
        standin::state.sent.clear();
    }
    static std::vector<std::string> names(const key_set& keys) {
        std::vector<std::string> n;
        for (const key_name* k : keys) n.push_back(k->name);
        std::sort(n.begin(), n.end());
        return n;
    }

    // One of the sticks unplugged, or plugged back in when it was away: its
    // number, and what `what` says of it.
    int unplug_or_replug(std::string& what) {
        int k = pick(sticks);
        unplugged_[k] = !unplugged_[k];
        standin::device& stick = standin::state.devices[static_cast<std::size_t>(k)];
        stick.read_result = unplugged_[k] ? JOYERR_UNPLUGGED : JOYERR_NOERROR;
        what = std::string(unplugged_[k] ? "unplug " : "replug ") + stick_names[k];
        return k;
    }

    // One of the two programs takes the focus.
    void focus_on_a_program() {
        const char* const focus[] = {"A.exe", "firefox.exe"};
        focus_ = focus[pick(2)];
        standin::state.focus = focus_info{};
        standin::state.focus.known = true;
        standin::state.focus.shown = focus_;
        standin::state.focus.names = {focus_};
    }

    void play(unsigned seed, int steps) {
        rng.seed(seed);
        profiles_ = {random_profile("a.ini", "A.exe"), random_profile("b.ini", "")};
        captured c;
        ASSERT_EQ(run_with_args(start_up, {"hatkeys", "a.ini", "b.ini"}, c), 1) << c.err;
        ASSERT_EQ(::run.followed_count, 2) << c.out;
        for (int step = 0; step < steps; ++step) {
            std::string what;
            std::vector<key_set> before = hats_keys();
            std::vector<std::string> cells_before = hats_cells();
            bool keeps_the_tables = true;  // a step of the sticks alone
            int kind = pick(20);
            if (kind < 7) {
                int k = pick(sticks), n = pick(stick_hats[k]);
                DWORD hat = pick(4) == 0 ? JOY_POVCENTERED : static_cast<DWORD>(pick(36000));
                hats_[k][n] = hat;
                standin::state.devices[static_cast<std::size_t>(k)].report.hat[n] = hat;
                what = std::string(stick_names[k]) + " hat " + std::to_string(n + 1) + " " + std::to_string(hat);
                loop_passes(0);
            } else if (kind < 12) {
                int k = pick(sticks), n = pick(10);
                buttons_[k].flip(static_cast<std::size_t>(n));
                standin::state.devices[static_cast<std::size_t>(k)].report.buttons = buttons_[k];
                what = std::string(stick_names[k]) + " button " + std::to_string(n + 1);
                loop_passes(0);
            } else if (kind < 15) {
                focus_on_a_program();
                standin::state.early_wakes.push_back({1, wake_cause::focus_changed});
                what = "focus " + focus_;
                keeps_the_tables = false;
                loop_passes(0);
            } else if (kind < 17) {
                // Of one, two or three hats: a switch between profiles of
                // more and fewer hats, and back.
                model_profile& p = profiles_[static_cast<std::size_t>(pick(2))];
                p = random_profile(p.file, p.program, 1 + pick(3));
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                what = "good save of " + p.file + " (" + std::to_string(p.hats.size()) + " hats)";
                keeps_the_tables = false;
                loop_passes(300);
            } else if (kind < 18) {
                const std::string& file = profiles_[static_cast<std::size_t>(pick(2))].file;
                const char* bad[] = {"[Castle]\nprogram x\n", "fwd F\n[A]\nfwd B\n", "[]\n", "[A]\nhat 3\n",
                                     "[A]\nhat 2\nbutton-joystick Stick\n"};
                std::ofstream(file, std::ios::binary) << bad[pick(5)];
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                what = "bad save of " + file;
                loop_passes(300);
            } else {
                int k = unplug_or_replug(what);
                loop_passes(unplugged_[k] ? 1200 : 1300);
            }
            take_events();
            std::vector<key_set> after = hats_keys();
            key_set wanted;
            for (const key_set& keys : after) wanted.insert(keys.begin(), keys.end());
            std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
            ASSERT_EQ(names(held_), names(wanted)) << where;
            ASSERT_EQ(pressed_twice_, "") << where << ": pressed while down";
            // Each hat holds what the model's does.
            for (std::size_t i = 0; i < after.size(); ++i) {
                const hat_hold& hold = ::run.holds[i];
                key_set holds;
                for (int d = 0; d < total_directions; ++d) {
                    if (!(hold.state & (1 << d))) continue;
                    const key_name* k = key_of_virtual_key(direction_keys[d]);
                    holds.insert(applying()->numpad ? keypad_twin(*k) : k);
                }
                for (int n = 0; n < hold.held_names.count; ++n) holds.insert(&hold.held_names[n]);
                ASSERT_EQ(names(holds), names(after[i])) << where << ": hat " << i;
            }
            for (std::size_t i = after.size(); i < static_cast<std::size_t>(max_profile_hats); ++i)
                ASSERT_TRUE(::run.holds[i].state == 0 && ::run.holds[i].held_names.empty()) << where << ": hat " << i;
            if (!keeps_the_tables) continue;
            std::vector<std::string> cells_after = hats_cells();
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (cells_before[i] != cells_after[i]) continue;
                for (const key_name* k : before[i])
                    ASSERT_EQ(touched_.count(k), 0u) << where << ": " << k->name << " of a hat that did not move; events:" << events_;
            }
        }
        install_interrupt_handler(::run);
        capture([] { release_on_interrupt(stop_cause::ctrl_c); });
        take_events();
        EXPECT_TRUE(held_.empty()) << "seed " << seed;
    }

    std::vector<model_profile> profiles_;
    std::string focus_;
    DWORD hats_[sticks][max_hats] = {{JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED},
                                     {JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED}};
    std::bitset<max_buttons> buttons_[sticks];
    bool unplugged_[sticks] = {false, false};
};

class cockpit_seeds : public cockpit_model, public testing::WithParamInterface<unsigned> {};

TEST_P(cockpit_seeds, keys_held_are_always_the_union_of_the_models_hats) { play(GetParam(), 2500); }

INSTANTIATE_TEST_SUITE_P(random_runs, cockpit_seeds, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// The same cockpit with time: some cells of each hat's first row and its
// up hold a mode word (hold, tap, repeat, toggle, a long press of any
// mode), each with a key of its own, the times of each profile at random,
// and the clock moved by the model: the stick reports a move at a time the
// model picks, and the waits between end for the presses alone. After every
// step the keys down are the model's (the plain ones as above, and each
// timed press, hold and toggle as the model's clock has it); every tap
// lasts its tap_time and is up as long before the next of its key; a stop,
// a switch, a save and an unplug leave none of the ended hats' keys down.
class timed_cockpit_model : public cockpit_model {
protected:
    // Keys of no plain value and of no letter, for the cells' own keys.
    std::vector<const key_name*> own_keys_;
    void SetUp() override {
        cockpit_model::SetUp();
        static const char* const plain[] = {"KeyA", "F1", "Numpad8", "Space"};
        for (std::size_t i = 0; i < key_count; ++i) {
            const key_name& k = key_table[i];
            bool taken = k.modifier || k.virtual_key != 0;
            for (const char* name : plain) taken = taken || std::string(k.name) == name;
            for (int d = 0; d < total_directions; ++d) {
                const key_name* twin = keypad_twin(*key_of_virtual_key(direction_keys[d]));
                taken = taken || twin == &k;
            }
            if (k.virtual_key == VK_HOME || keypad_twin(*find_key("Home")) == &k) taken = true;
            if (!taken) own_keys_.push_back(&k);
        }
        ASSERT_GE(own_keys_.size(), 3u * 2 * 9);
    }

    static const char* word(press_mode m) {
        return m == press_mode::hold ? "hold" : m == press_mode::tap ? "tap" : m == press_mode::repeat ? "repeat" : "toggle";
    }

    // The cells that may hold a mode word: the first row and up.
    static int timed_cell_at(int n) { return n < 8 ? n : up_cell; }

    model_profile random_timed_profile(const std::string& file, const std::string& program) {
        model_profile p = random_profile(file, program);
        p.tap_time = 10 + pick(91);
        p.repeat_delay = 50 + pick(451);
        p.repeat_interval = 20 + pick(181);
        p.long_time = 100 + pick(401);
        std::string top = "tap-time " + std::to_string(p.tap_time) + "\nrepeat-time " + std::to_string(p.repeat_delay) +
                          " " + std::to_string(p.repeat_interval) + "\nlong-time " + std::to_string(p.long_time) + "\n";
        std::string sections[3];
        const press_mode modes[] = {press_mode::hold, press_mode::tap, press_mode::repeat, press_mode::toggle};
        for (int h = 0; h < 3; ++h) {
            for (int n = 0; n < 9; ++n) {
                if (pick(2)) continue;
                int cell = timed_cell_at(n);
                model_hat::timed_cell& c = p.hats[static_cast<std::size_t>(h)].timed[cell];
                c.on = true;
                c.mode = modes[pick(4)];
                c.key = own_keys_[static_cast<std::size_t>((h * 9 + n) * 2)];
                std::string line = (cell == up_cell ? std::string("up") : sector_names[cell][pick(2)]) + std::string(" ");
                bool worded = pick(3) > 0 || c.mode != press_mode::hold;
                if (pick(3) == 0) {
                    c.has_long = true;
                    c.long_mode = modes[pick(4)];
                    c.long_key = own_keys_[static_cast<std::size_t>((h * 9 + n) * 2 + 1)];
                    line += (worded ? std::string(word(c.mode)) + " " : "") + c.key->name + " long " +
                            (pick(2) || c.long_mode != press_mode::hold ? std::string(word(c.long_mode)) + " " : "") +
                            c.long_key->name;
                } else {
                    line += std::string(word(c.mode)) + " " + c.key->name;
                }
                sections[h] += line + "\n";
            }
        }
        // The plain profile's text with the times above and each hat's timed
        // lines after its own (a later line of a cell replaces the earlier).
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t coolie = text.find("[Coolie hat]\n"), castle = text.find("[Castle]\n");
        text = top + text.substr(0, coolie) + sections[0] + text.substr(coolie, castle - coolie) + sections[1] +
               text.substr(castle) + sections[2];
        std::ofstream(file, std::ios::binary) << text;
        return p;
    }

    // The model's timed presses.
    struct train {
        bool down = false;
        DWORD up_at = 0, free_at = 0, next_at = 0;
        int queued = 0;
        bool repeating = false;
    };
    struct hat_run {
        int cell = -1;
        bool long_pending = false, long_came = false;
        DWORD long_at = 0;
        const key_name* held = nullptr;
        std::map<const key_name*, bool> toggled;
        std::map<const key_name*, train> trains;
    };
    hat_run runs_[3];
    DWORD model_now_ = 0;

    const model_profile& profile() const { return *applying(); }
    static bool reached(DWORD now, DWORD at) { return static_cast<LONG>(now - at) >= 0; }

    // A train's next event, if it has one.
    bool next_event(const train& t, DWORD& at) const {
        if (t.down) return at = t.up_at, true;
        if (t.queued > 0) return at = t.free_at, true;
        if (t.repeating) return at = static_cast<LONG>(t.next_at - t.free_at) > 0 ? t.next_at : t.free_at, true;
        return false;
    }
    void serve(train& t, DWORD now) {
        const model_profile& p = profile();
        if (t.down && reached(now, t.up_at)) {
            t.down = false;
            t.free_at = now + static_cast<DWORD>(p.tap_time);
        }
        if (t.down || !reached(now, t.free_at)) return;
        if (t.queued > 0) {
            --t.queued;
        } else if (t.repeating && reached(now, t.next_at)) {
            // Its cadence is the interval's, when a tap's rest delayed it too.
            DWORD interval = static_cast<DWORD>(p.repeat_interval);
            t.next_at = reached(now, t.next_at + interval) ? now + interval : t.next_at + interval;
        } else {
            return;
        }
        t.down = true;
        t.up_at = now + static_cast<DWORD>(p.tap_time);
    }
    void act(int h, press_mode mode, const key_name* key, DWORD now) {
        hat_run& r = runs_[h];
        if (mode == press_mode::hold) r.held = key;
        if (mode == press_mode::toggle) r.toggled[key] = !r.toggled[key];
        if (mode == press_mode::tap || mode == press_mode::repeat) {
            train& t = r.trains[key];
            if (t.queued < 8) ++t.queued;
            if (mode == press_mode::repeat) {
                t.repeating = true;
                t.next_at = now + static_cast<DWORD>(profile().repeat_delay);
            }
            serve(t, now);
        }
    }
    // The cell of mode words hat h stands in now (-1: none).
    int model_cell(const model_hat& m) const {
        if (unplugged_[m.stick]) return -1;
        bool up = up_held(m);
        DWORD hat = m.hat ? hats_[m.stick][m.hat - 1] : hat_of(m);
        int cell = hat > 35999 ? (up ? up_cell : -1) : (up ? 8 : 0) + static_cast<int>(hat / 4500);
        return cell >= 0 && m.timed[cell].on ? cell : -1;
    }
    // Moves each hat of the profile that applies to where the sticks are.
    void model_moves(DWORD now) {
        if (!applying()) return;
        for (int h = 0; h < 3; ++h) {
            const model_hat& m = profile().hats[static_cast<std::size_t>(h)];
            hat_run& r = runs_[h];
            int cell = model_cell(m);
            if (cell == r.cell) continue;
            if (r.cell >= 0) {
                const model_hat::timed_cell& c = m.timed[r.cell];
                if (c.has_long && r.long_pending) {
                    act(h, c.mode == press_mode::toggle ? press_mode::toggle : press_mode::tap, c.key, now);
                } else if (!c.has_long || r.long_came) {
                    press_mode mode = c.has_long ? c.long_mode : c.mode;
                    if (mode == press_mode::hold) r.held = nullptr;
                    if (mode == press_mode::repeat) r.trains[c.has_long ? c.long_key : c.key].repeating = false;
                }
                r.long_pending = r.long_came = false;
            }
            r.cell = cell;
            if (cell < 0) continue;
            const model_hat::timed_cell& c = m.timed[cell];
            if (c.has_long) {
                r.long_pending = true;
                r.long_at = now + static_cast<DWORD>(profile().long_time);
            } else {
                act(h, c.mode, c.key, now);
            }
        }
    }
    // The model's clock to `until`, each event at its time.
    void model_advance(DWORD until) {
        if (!applying()) return;
        for (;;) {
            bool any = false;
            DWORD soonest = 0;
            auto consider = [&](DWORD at) {
                if (static_cast<LONG>(at - until) > 0) return;
                if (!any || static_cast<LONG>(at - soonest) < 0) soonest = at;
                any = true;
            };
            for (hat_run& r : runs_) {
                for (auto& kt : r.trains) {
                    DWORD at;
                    if (next_event(kt.second, at)) consider(at);
                }
                if (r.long_pending) consider(r.long_at);
            }
            if (!any) break;
            for (int h = 0; h < 3; ++h) {
                hat_run& r = runs_[h];
                for (auto it = r.trains.begin(); it != r.trains.end();) {
                    DWORD at;
                    if (next_event(it->second, at) && at == soonest) serve(it->second, soonest);
                    it = next_event(it->second, at) ? std::next(it) : r.trains.erase(it);
                }
                if (r.long_pending && r.long_at == soonest) {
                    r.long_pending = false;
                    r.long_came = true;
                    const model_hat::timed_cell& c = profile().hats[static_cast<std::size_t>(h)].timed[r.cell];
                    act(h, c.long_mode, c.long_key, soonest);
                }
            }
        }
        // Trains with nothing left go.
        for (hat_run& r : runs_)
            for (auto it = r.trains.begin(); it != r.trains.end();) {
                DWORD at;
                it = next_event(it->second, at) ? std::next(it) : r.trains.erase(it);
            }
        model_now_ = until;
    }
    void end_hat(int h) { runs_[h] = hat_run(); }
    std::string model_state() const {
        std::string out = "\nmodel at " + std::to_string(model_now_ % 100000) + ", profile " +
                          (applying() ? applying()->file : "none") + ":";
        if (::run.applying_index >= 0) {
            const hat_settings& h0 = hat_at(*::run.applying, 0);
            out += "\n  the program's profile " + ::run.profiles[static_cast<std::size_t>(::run.applying_index)].path +
                   ": hat 0 button " + std::to_string(h0.button_no) + " up mode " +
                   std::to_string(static_cast<int>(h0.press_up.mode)) + " stick " + std::to_string(h0.stick) +
                   " button stick " + std::to_string(h0.button_stick) + " set " +
                   std::to_string(h0.button_joystick_set) + " [" + h0.button_joystick_choice + "] joystick [" +
                   h0.joystick_choice + "]\n" + ::run.profiles[static_cast<std::size_t>(::run.applying_index)].text.substr(0, 300);
        }
        for (int k = 0; k < ::run.followed_count; ++k)
            out += "\n  stick " + std::to_string(k) + (::run.sticks[k].lost ? " lost" : "") +
                   (::run.sticks[k].failing ? " failing" : "") + " id " + std::to_string(::run.sticks[k].joyid);
        for (int h = 0; h < 3; ++h) {
            const hat_run& r = runs_[h];
            out += "\n  hat " + std::to_string(h) + " (the program's: cell " + std::to_string(::run.holds[h].cell) +
                   ") cell " + std::to_string(r.cell) +
                   (r.long_pending ? " long at " + std::to_string(r.long_at % 100000) : "") +
                   (r.long_came ? " long came" : "") + (r.held ? std::string(" holds ") + r.held->name : "");
            for (const auto& kt : r.toggled)
                if (kt.second) out += std::string(" toggled ") + kt.first->name;
            for (const auto& kt : r.trains)
                out += std::string(" train ") + kt.first->name + (kt.second.down ? " down" : " up") + " q" +
                       std::to_string(kt.second.queued) + (kt.second.repeating ? " repeating" : "");
        }
        return out;
    }
    key_set timed_down() const {
        key_set keys;
        for (const hat_run& r : runs_) {
            if (r.held) keys.insert(r.held);
            for (const auto& kt : r.toggled)
                if (kt.second) keys.insert(kt.first);
            for (const auto& kt : r.trains)
                if (kt.second.down) keys.insert(kt.first);
        }
        return keys;
    }

    // The keys whose presses are taps (a tap's, a repeat's, a long press's
    // short one), with the time each went down or up last.
    std::map<const key_name*, DWORD> down_at_, up_at_;
    bool tapped_key(const key_name* k) const {
        if (const model_profile* p = applying())
            for (const model_hat& m : p->hats)
                for (const model_hat::timed_cell& c : m.timed) {
                    if (!c.on) continue;
                    if (c.key == k && (c.has_long ? c.mode != press_mode::toggle
                                                  : c.mode == press_mode::tap || c.mode == press_mode::repeat))
                        return true;
                    if (c.has_long && c.long_key == k &&
                        (c.long_mode == press_mode::tap || c.long_mode == press_mode::repeat))
                        return true;
                }
        return false;
    }
    std::string length_fault_;
    std::string history_;
    void check_lengths(bool ending) {
        for (const standin::key_sent& e : standin::state.sent) {
            const key_name* k = e.key;
            if (e.form != key_form::named || !tapped_key(k)) continue;
            int tap = applying() ? profile().tap_time : 0;
            if (e.down) {
                if (up_at_.count(k) && !ending && e.at - up_at_[k] < static_cast<DWORD>(tap) && length_fault_.empty())
                    length_fault_ = std::string(k->name) + " down again after " + std::to_string(e.at - up_at_[k]) + " ms";
                down_at_[k] = e.at;
            } else {
                if (!ending && e.at - down_at_[k] < static_cast<DWORD>(tap) && length_fault_.empty())
                    length_fault_ = std::string(k->name) + " down for " + std::to_string(e.at - down_at_[k]) +
                                    " ms of its " + std::to_string(tap);
                up_at_[k] = e.at;
            }
        }
        // An ending step cuts the presses: what follows starts afresh.
        if (ending) up_at_.clear();
    }

    // The loop's passes and waits until the stick's report at `at` (in
    // reports_at), and the model's clock and moves to then.
    void run_to(DWORD at) {
        capture([&] {
            do {
                poll_pass(::run);
                wait_between_passes(::run);
            } while (static_cast<LONG>(standin::state.now_ms - at) < 0);
            poll_pass(::run);
        });
        standin::state.on_report = nullptr;
        model_advance(at);
        model_moves(at);
    }

    void play_timed(unsigned seed, int steps) {
        rng.seed(seed);
        profiles_ = {random_timed_profile("a.ini", "A.exe"), random_timed_profile("b.ini", "")};
        captured c;
        ASSERT_EQ(run_with_args(start_up, {"hatkeys", "a.ini", "b.ini"}, c), 1) << c.err;
        loop_passes(0);
        model_now_ = standin::state.now_ms;
        for (int step = 0; step < steps; ++step) {
            std::string what;
            bool ending = false;
            int kind = pick(20);
            const model_profile* before = applying();
            auto stick_to = [&](int k) {
                standin::device& stick = standin::state.devices[static_cast<std::size_t>(k)];
                stick.report.buttons = buttons_[k];
                for (int n = 0; n < stick_hats[k]; ++n) stick.report.hat[n] = hats_[k][n];
            };
            if (kind < 14) {
                // A move at a time the model picks, or time alone.
                DWORD at = standin::state.now_ms + 1 + static_cast<DWORD>(pick(kind < 2 ? 900 : 250));
                int k = pick(sticks);
                if (kind >= 2) {
                    if (pick(2)) {
                        int n = pick(stick_hats[k]);
                        hats_[k][n] = pick(3) == 0 ? JOY_POVCENTERED : static_cast<DWORD>(pick(36000));
                        what = std::string(stick_names[k]) + " hat " + std::to_string(n + 1) + " " + std::to_string(hats_[k][n]);
                    } else {
                        int n = pick(10);
                        buttons_[k].flip(static_cast<std::size_t>(n));
                        what = std::string(stick_names[k]) + " button " + std::to_string(n + 1);
                    }
                    standin::state.reports_at.push_back(at);
                    standin::state.on_report = [&, k] { stick_to(k); };
                } else {
                    // A report that changes nothing ends the step on time.
                    what = "time";
                    standin::state.reports_at.push_back(at);
                }
                what += " at +" + std::to_string(at - model_now_);
                run_to(at);
            } else {
                // Every hat let go first, then what ends presses: the toggles
                // and the presses under way of the hats it ends go up.
                ending = true;
                for (int k = 0; k < sticks; ++k) {
                    for (int n = 0; n < max_hats; ++n) hats_[k][n] = JOY_POVCENTERED;
                    buttons_[k].reset();
                }
                DWORD at = standin::state.now_ms + 1 + static_cast<DWORD>(pick(100));
                standin::state.reports_at.push_back(at);
                standin::state.on_report = [&] { stick_to(0), stick_to(1); };
                run_to(at);
                DWORD start = standin::state.now_ms;
                if (kind < 16) {
                    focus_on_a_program();
                    what = "focus " + focus_;
                    model_advance(start);
                    if (applying() != before)
                        for (int h = 0; h < 3; ++h) end_hat(h);
                    loop_passes(0);
                    model_advance(standin::state.now_ms);
                } else if (kind < 18) {
                    // Read at the end of the settling: the presses under way
                    // go on with the old profile's times until then, and end
                    // there when it was the profile that applies.
                    std::size_t which = static_cast<std::size_t>(pick(2));
                    model_profile old = profiles_[which];
                    bool ends = applying() == &profiles_[which];
                    model_profile fresh = random_timed_profile(old.file, old.program);
                    standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                    what = "good save of " + old.file;
                    loop_passes(300);
                    model_advance(start + 2 + reload_settle_ms);
                    profiles_[which] = fresh;
                    if (ends)
                        for (int h = 0; h < 3; ++h) end_hat(h);
                    model_advance(standin::state.now_ms);
                } else {
                    int k = unplug_or_replug(what);
                    if (unplugged_[k] && applying())
                        for (int h = 0; h < 3; ++h)
                            if (profile().hats[static_cast<std::size_t>(h)].stick == k ||
                                profile().hats[static_cast<std::size_t>(h)].button_stick == k)
                                end_hat(h);
                    loop_passes(unplugged_[k] ? 1200 : 1300);
                    model_advance(standin::state.now_ms);
                }
            }
            std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
            check_lengths(ending);
            take_events();
            history_ += "\n  " + what + ":" + events_;
            if (history_.size() > 2000) history_.erase(0, history_.size() - 2000);
            where += "\nlast steps:" + history_;
            ASSERT_EQ(length_fault_, "") << where;
            key_set wanted = timed_down();
            for (const key_set& keys : hats_keys()) wanted.insert(keys.begin(), keys.end());
            ASSERT_EQ(names(held_), names(wanted)) << where << model_state();
            ASSERT_EQ(pressed_twice_, "") << where << ": pressed while down";
        }
        install_interrupt_handler(::run);
        capture([] { release_on_interrupt(stop_cause::ctrl_c); });
        take_events();
        EXPECT_TRUE(held_.empty()) << "seed " << seed << ": " << names(held_).size() << " keys left down";
    }
};

class timed_cockpit_seeds : public timed_cockpit_model, public testing::WithParamInterface<unsigned> {};

TEST_P(timed_cockpit_seeds, keys_held_are_the_models_on_its_clock) { play_timed(GetParam(), 1500); }

INSTANTIATE_TEST_SUITE_P(random_runs, timed_cockpit_seeds, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
