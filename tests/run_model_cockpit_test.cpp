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
};

struct model_profile {
    std::string file;
    std::string program;  // "" for the fallback
    bool numpad = false;
    std::vector<model_hat> hats;
};

using key_set = std::set<const key_name*>;

class cockpit_model : public scratch_folder_test {
protected:
    std::mt19937 rng;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    void SetUp() override {
        scratch_folder_test::SetUp();
        standin::num_devs = sticks;
        standin::devices.clear();
        for (int k = 0; k < sticks; ++k) {
            standin::device d = stick(JOYCAPS_HASPOV, static_cast<UINT>(stick_buttons[k]), stick_names[k]);
            d.report_hats = stick_hats[k];
            d.rings = true;
            d.pid = static_cast<WORD>(k + 1);
            standin::devices.push_back(d);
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
            text += cdir[k + choice - 1];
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
                if (!value.empty()) text += std::string(row ? "up-" : "") + suffixes[s][pick(2)] + " " + value + "\n";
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
        if (hat > 35999) {
            if (up) mask = h.up, names = &h.named_up;
        } else {
            mask = h.table[up ? 1 : 0][hat / 4500];
            names = &h.named[up ? 1 : 0][hat / 4500];
        }
        for (int i = 0; i < total_directions; ++i) {
            if (!(mask & (1 << i))) continue;
            const key_name* k = key_of_virtual_key(directions[i]);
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
        for (const standin::key_sent& e : standin::sent) {
            const key_name* k = sent_key(e);
            touched_.insert(k);
            events_ += std::string(e.down ? " down " : " up ") + k->name;
            if (e.down) {
                if (held_.count(k) && pressed_twice_.empty()) pressed_twice_ = k->name;
                held_.insert(k);
            } else {
                held_.erase(k);
            }
        }
        standin::sent.clear();
    }
    static std::vector<std::string> names(const key_set& keys) {
        std::vector<std::string> n;
        for (const key_name* k : keys) n.push_back(k->name);
        std::sort(n.begin(), n.end());
        return n;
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
                standin::devices[static_cast<std::size_t>(k)].report.hat[n] = hat;
                what = std::string(stick_names[k]) + " hat " + std::to_string(n + 1) + " " + std::to_string(hat);
                loop_passes(0);
            } else if (kind < 12) {
                int k = pick(sticks), n = pick(10);
                buttons_[k].flip(static_cast<std::size_t>(n));
                standin::devices[static_cast<std::size_t>(k)].report.buttons = buttons_[k];
                what = std::string(stick_names[k]) + " button " + std::to_string(n + 1);
                loop_passes(0);
            } else if (kind < 15) {
                const char* const focus[] = {"A.exe", "firefox.exe"};
                focus_ = focus[pick(2)];
                standin::focus = focus_info{};
                standin::focus.known = true;
                standin::focus.shown = focus_;
                standin::focus.names = {focus_};
                standin::early_wakes.push_back({1, wake_cause::focus_changed});
                what = "focus " + focus_;
                keeps_the_tables = false;
                loop_passes(0);
            } else if (kind < 17) {
                // Of one, two or three hats: a switch between profiles of
                // more and fewer hats, and back.
                model_profile& p = profiles_[static_cast<std::size_t>(pick(2))];
                p = random_profile(p.file, p.program, 1 + pick(3));
                standin::early_wakes.push_back({2, wake_cause::files_changed});
                what = "good save of " + p.file + " (" + std::to_string(p.hats.size()) + " hats)";
                keeps_the_tables = false;
                loop_passes(300);
            } else if (kind < 18) {
                const std::string& file = profiles_[static_cast<std::size_t>(pick(2))].file;
                const char* bad[] = {"[Castle]\nprogram x\n", "fwd F\n[A]\nfwd B\n", "[]\n", "[A]\nhat 3\n",
                                     "[A]\nhat 2\nbutton-joystick Stick\n"};
                std::ofstream(file, std::ios::binary) << bad[pick(5)];
                standin::early_wakes.push_back({2, wake_cause::files_changed});
                what = "bad save of " + file;
                loop_passes(300);
            } else {
                int k = pick(sticks);
                unplugged_[k] = !unplugged_[k];
                standin::devices[static_cast<std::size_t>(k)].read_result =
                    unplugged_[k] ? JOYERR_UNPLUGGED : JOYERR_NOERROR;
                what = std::string(unplugged_[k] ? "unplug " : "replug ") + stick_names[k];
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
                    const key_name* k = key_of_virtual_key(directions[d]);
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

}  // namespace
