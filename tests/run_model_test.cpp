// Random runs against a small model of the rules: hat moves, button presses,
// focus changes (told by the platform, or only by asking it), good and bad saves of the profiles and unplugs, each
// followed by the passes the loop would make (and the profiles' folder moved
// away and back, with saves made where it went), and after every step the keys
// held (from the events the keyboard received: letters' keys and named
// keys, never one pressed while it is down) must be the model's. At the
// end the console's Ctrl+C lets every key go. With one profile of debug yes
// and no program line, the focus is followed for its trace alone: every
// change after the start is named once, and the keys are the profile's
// whatever has the focus. Two sticks: one that the
// joystick service alone reads (one hat, four buttons), and one read from
// its own reports, with four hats and 48 buttons, whose profiles follow
// any of its hats or a hat made of four of its buttons, and take up buttons
// past the 32nd.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run/interrupt.h"
#include "app/main.h"
#include "test_support.h"

namespace {

// What the model knows of one profile: exactly what its file says.
struct model_profile {
    std::string file;
    std::string program;  // "" for the fallback
    int hat = 1;                 // 0: made of hat_buttons
    int hat_buttons[4] = {};     // forward, right, back, left
    int table[2][8] = {};
    int up = 0;
    // Cells of key names instead of letters: the rows, in the order held.
    std::vector<const key_name*> named[2][8];
    std::vector<const key_name*> named_up;
    int button = 0;
    bool numpad = false;
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* const focus_names[] = {"A.exe", "B.exe", "firefox.exe", ""};  // "": unknown

// The stick of a run: how many hats and buttons it has, and whether it is
// read from its own reports.
struct stick_kind {
    const char* name;
    int hats;
    int buttons;
    bool reports;
};
const stick_kind service_stick = {"service", 1, 4, false};
const stick_kind report_stick = {"reports", 4, 48, true};

class run_model : public scratch_folder_test {
protected:
    stick_kind stick_ = service_stick;

    void SetUp() override {
        scratch_folder_test::SetUp();
        one_stick();
        use_stick(service_stick);
    }
    void use_stick(const stick_kind& kind) {
        stick_ = kind;
        standin::state.devices[0].buttons = static_cast<UINT>(kind.buttons);
        standin::state.devices[0].report_hats = kind.reports ? kind.hats : 0;
        // Read from its reports, every change ends the wait: at rest it
        // waits longer than the interval.
        standin::state.devices[0].rings = kind.reports;
    }
    std::mt19937 rng;
    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // A mask with at most one member of each axis pair, often empty.
    int random_mask() {
        int m = 0;
        for (int k = 0; k < total_directions; k += 2) {
            int choice = pick(3);
            if (choice) m |= 1 << (k + choice - 1);
        }
        return m;
    }
    static std::string letters(int mask) {
        std::string s;
        for (int i = 0; i < total_directions; ++i)
            if (mask & (1 << i)) s += direction_letters[i];
        return s;
    }
    // Key names, often shared between cells and between profiles: chords of
    // one to three keys, modifiers among them, written now by the table's
    // name and now by an alias.
    std::string random_chord(std::vector<const key_name*>& rows) {
        static const char* const pool[] = {"ControlLeft", "ShiftLeft", "AltRight", "KeyA", "KeyB",
                                           "F1",          "Numpad8",   "ArrowUp",  "Home", "Space"};
        static const char* const aliases[][2] = {{"ControlLeft", "Ctrl"}, {"ShiftLeft", "Shift"}};
        rows.clear();
        std::string text;
        for (int n = 1 + pick(3); n > 0; --n) {
            std::string name = pool[pick(10)];
            for (const auto& a : aliases)
                if (name == a[0] && pick(2)) name = a[1];
            const key_name* k = find_key(name);
            if (std::find(rows.begin(), rows.end(), k) == rows.end()) rows.push_back(k);
            text += (text.empty() ? "" : "+") + name;
        }
        return text;
    }
    // A value for a cell: letters, or now and then key names.
    std::string random_value(int& mask, std::vector<const key_name*>& rows) {
        mask = 0;
        rows.clear();
        if (pick(4) == 0) return random_chord(rows);
        mask = random_mask();
        return letters(mask);
    }
    // A random good profile for `file`, written out.
    model_profile random_profile(const std::string& file, const std::string& program, bool debug = false) {
        model_profile p;
        p.file = file;
        p.program = program;
        p.hat = 1 + pick(stick_.hats);
        // Often one of the first buttons, so that the layer changes often.
        p.button = pick(2) ? pick(5) : pick(stick_.buttons + 1);
        p.numpad = pick(2) == 1;
        std::string text = "# written by the model\n";
        if (!program.empty()) text += "program " + (pick(2) ? lower(program) : program) + "\n";
        if (debug) text += "debug yes\n";
        if (stick_.reports && pick(3) == 0) {
            // Four buttons, none twice and none the up button: mostly among
            // the first eight, which the steps press often.
            p.hat = 0;
            text += "hat buttons";
            for (int i = 0; i < 4; ++i) {
                int b;
                bool taken;
                do {
                    b = 1 + (pick(2) ? pick(8) : pick(stick_.buttons));
                    taken = b == p.button;
                    for (int j = 0; j < i; ++j) taken = taken || p.hat_buttons[j] == b;
                } while (taken);
                p.hat_buttons[i] = b;
                text += " " + std::to_string(b);
            }
            text += "\n";
        } else if (p.hat != 1 || pick(2)) {
            text += "hat " + std::to_string(p.hat) + "\n";
        }
        text += "button " + std::to_string(p.button) + "\n";
        text += p.numpad ? "mode numpad\n" : "mode normal\n";
        for (int row = 0; row < 2; ++row) {
            for (int s = 0; s < total_sectors; ++s) {
                std::string value = random_value(p.table[row][s], p.named[row][s]);
                if (value.empty()) continue;
                text += std::string(row ? "up-" : "") + sector_names[s][pick(2)] + " " + value + "\n";
            }
        }
        std::string up = random_value(p.up, p.named_up);
        if (!up.empty()) text += "up " + up + "\n";
        const char* centres[] = {"", "", "centre none\n", "centre KeyC\n", "centre Ctrl+KeyC\n", "centre Home\n"};
        text += centres[pick(6)];
        std::ofstream(on_disk(file), std::ios::binary) << text;
        return p;
    }

    // The rules: the first profile whose program is the focused one, else
    // the fallback, else none; its table for the hat and button as read:
    // the letters' mask, and the named keys in `names`.
    int model_wanted() const {
        std::vector<const key_name*> names;
        return model_wanted(names);
    }
    int model_wanted(std::vector<const key_name*>& names) const {
        names.clear();
        const model_profile* applying = nullptr;
        for (const model_profile& p : profiles_) {
            if (!p.program.empty() && !focus_.empty() && lower(p.program) == lower(focus_)) {
                applying = &p;
                break;
            }
        }
        if (!applying)
            for (const model_profile& p : profiles_)
                if (p.program.empty()) applying = &p;
        if (!applying || unplugged_) return 0;
        bool up = applying->button > 0 && buttons_[static_cast<std::size_t>(applying->button - 1)];
        DWORD hat = applying->hat ? hats_[applying->hat - 1] : hat_of(*applying);
        if (hat > 35999) {
            if (up) names = applying->named_up;
            return up ? applying->up : 0;
        }
        names = applying->named[up ? 1 : 0][hat / 4500];
        return applying->table[up ? 1 : 0][hat / 4500];
    }

    // A hat of buttons as a player reads it: a direction is held when its
    // button is and the opposite one is not.
    DWORD hat_of(const model_profile& p) const {
        auto down = [&](int i) { return buttons_[static_cast<std::size_t>(p.hat_buttons[i] - 1)]; };
        bool fwd = down(0) && !down(2), back = down(2) && !down(0);
        bool right = down(1) && !down(3), left = down(3) && !down(1);
        if (fwd) return right ? 4500 : left ? 31500 : 0;
        if (back) return right ? 13500 : left ? 22500 : 18000;
        return right ? 9000 : left ? 27000 : JOY_POVCENTERED;
    }


    // The keys down now by the events received, and whether each key up
    // went in the form of its key down.
    std::map<const key_name*, key_form> held_;
    bool flags_matched_ = true;
    std::string pressed_twice_;  // a key that went down while it was down
    void take_events() {
        for (const standin::key_sent& e : standin::state.sent) {
            if (e.down) {
                if (held_.count(e.key) && pressed_twice_.empty()) pressed_twice_ = e.key->name;
                held_[e.key] = e.form;
                continue;
            }
            auto it = held_.find(e.key);
            if (it != held_.end()) {
                flags_matched_ &= it->second == e.form;
                held_.erase(it);
            }
        }
        standin::state.sent.clear();
    }
    static std::map<const key_name*, key_form> keys_of(int mask, const std::vector<const key_name*>& names) {
        std::map<const key_name*, key_form> keys;
        for (int i = 0; i < total_directions; ++i)
            if (mask & (1 << i)) keys[key_of_virtual_key(direction_keys[i])] = key_form::navigation;
        for (const key_name* k : names) keys[k] = key_form::named;
        return keys;
    }
    static std::vector<std::string> codes(const std::map<const key_name*, key_form>& keys) {
        std::vector<std::string> c;
        for (const auto& k : keys) c.push_back(k.first->name);
        return c;
    }

    static int focus_lines(const std::string& out) {
        int n = 0;
        for (std::size_t at = out.find("Focus on "); at != std::string::npos; at = out.find("Focus on ", at + 1)) ++n;
        return n;
    }

    // `debug_alone`: one profile, with debug yes and no program line.
    void play(unsigned seed, int steps, bool debug_alone = false) {
        rng.seed(seed);
        if (folder_moves_) mkdir("p", 0755);
        const std::string a = in_folder("a.ini"), b = "b.ini", c_ini = in_folder("c.ini");
        std::vector<std::string> args = {"hatkeys", a, b};
        if (debug_alone) {
            profiles_ = {random_profile(c_ini, "", true)};
            args = {"hatkeys", c_ini};
        } else {
            profiles_ = {random_profile(a, "A.exe"), random_profile(b, "B.exe"), random_profile(c_ini, "")};
            bool with_fallback = seed % 2 == 1;
            if (with_fallback) {
                args.push_back(c_ini);
            } else {
                profiles_.pop_back();
                std::remove(c_ini.c_str());
            }
        }
        // The folder itself, whose *.ini files come first, and b.ini beside
        // it, which stays where it is.
        if (folder_moves_ && !debug_alone) {
            args = {"hatkeys", "p", b};
            std::rotate(profiles_.begin() + 1, profiles_.begin() + 2, profiles_.end());
        }
        captured c;
        ASSERT_EQ(run_with_args(start_up, args, c), 1) << c.err;
        std::string focus_named;  // the focus the trace last named, or that the start took
        for (int step = 0; step < steps; ++step) {
            std::string what;
            captured out;
            int kind = pick(folder_moves_ ? 22 : 20);
            if (kind < 7) {
                int n = pick(stick_.hats);
                DWORD& hat = hats_[n];
                hat = pick(4) == 0 ? JOY_POVCENTERED : static_cast<DWORD>(pick(36000));
                standin::state.pov = hats_[0];
                standin::state.devices[0].report.hat[n] = hat;
                what = "hat " + std::to_string(n + 1) + " " + std::to_string(hat);
                out = loop_passes(0);
            } else if (kind < 10) {
                // Now one of the first four (or eight, with hats of
                // buttons among them), now one of all of them.
                int n = pick(2) ? pick(stick_.reports ? 8 : 4) : pick(stick_.buttons);
                buttons_.flip(static_cast<std::size_t>(n));
                standin::state.button_word = static_cast<UINT>(buttons_.to_ulong() & 0xFFFFFFFFu);
                standin::state.devices[0].report.buttons = buttons_;
                what = "button " + std::to_string(n + 1) + (buttons_[static_cast<std::size_t>(n)] ? " down" : " up");
                out = loop_passes(0);
            } else if (kind < 14) {
                focus_ = focus_names[pick(4)];
                standin::state.focus = focus_info{};
                if (!focus_.empty()) {
                    standin::state.focus.known = true;
                    standin::state.focus.shown = focus_;
                    standin::state.focus.names = {focus_};
                }
                // Where the focus may wait, half the changes come unannounced,
                // as under Wine or with an exclusive-fullscreen game.
                bool told = !standin::state.focus_may_wait || pick(2);
                if (told) standin::state.early_wakes.push_back({1, wake_cause::focus_changed});
                what = "focus " + focus_ + (told ? "" : ", untold");
                out = loop_passes(0);
            } else if (kind < 17) {
                int i = pick(static_cast<int>(profiles_.size()));
                model_profile& p = profiles_[static_cast<std::size_t>(i)];
                std::string program = p.program.empty() ? "" : (pick(2) ? "A.exe" : "B.exe");
                model_profile saved = random_profile(p.file, program, debug_alone);
                // Saved where the folder went, it is read once it is back.
                if (on_disk(p.file) != p.file) {
                    saved_away_[p.file] = saved;
                } else {
                    p = saved;
                }
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                what = "good save of " + on_disk(p.file);
                out = loop_passes(300);
            } else if (kind < 19) {
                const std::string& file = profiles_[static_cast<std::size_t>(pick(static_cast<int>(profiles_.size())))].file;
                // Bad lines, and what the stick cannot give: a hat or an up
                // button past its own, or one the service cannot show.
                const char* bad[] = {"fwd X\n", "button 2\nbck LR\n", "debug maybe\n", "", "nonsense\n",
                                     "hat 5\n", "button 49\nfwd F\n", "hat buttons 1 2 3\nfwd F\n",
                                     "hat buttons 1 2 3 49\nfwd F\n", "button 3\nhat buttons 4 3 2 1\nfwd F\n",
                                     "hat 2\nfwd F\n", "button 33\nfwd F\n"};
                int bad_kinds = stick_.reports ? 10 : 12;
                std::ofstream(on_disk(file), std::ios::binary) << bad[pick(bad_kinds)];
                saved_away_.erase(file);
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                what = "bad save of " + on_disk(file);
                // The profile in force stays: the model keeps it as it was.
                out = loop_passes(300);
            } else if (kind >= 20) {
                // The folder moved away: its profiles stay in force. Moved
                // back: each read as its file is then.
                away_ = !away_;
                ASSERT_EQ(rename(away_ ? "p" : "p.away", away_ ? "p.away" : "p"), 0);
                if (!away_) {
                    for (model_profile& p : profiles_)
                        if (saved_away_.count(p.file)) p = saved_away_[p.file];
                    saved_away_.clear();
                }
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
                what = away_ ? "folder away" : "folder back";
                out = loop_passes(300);
            } else {
                unplugged_ = !unplugged_;
                standin::state.devices[0].read_result = unplugged_ ? JOYERR_UNPLUGGED : JOYERR_NOERROR;
                what = unplugged_ ? "unplug" : "replug";
                out = loop_passes(unplugged_ ? 1200 : 1300);
            }
            take_events();
            std::vector<const key_name*> names;
            int wanted = model_wanted(names);
            ASSERT_EQ(::run.holds[0].state, wanted) << "seed " << seed << " step " << step << ": " << what;
            ASSERT_EQ(codes(held_), codes(keys_of(wanted, names))) << "seed " << seed << " step " << step << ": " << what;
            ASSERT_EQ(pressed_twice_, "") << "seed " << seed << " step " << step << ": " << what << ": pressed while down";
            ASSERT_TRUE(flags_matched_) << "seed " << seed << " step " << step << ": a key let go in another mode";
            if (debug_alone) {
                // Every pass asks for the focus here: a change is named at
                // once; the first pass takes the focus of the start silently.
                int named = step > 0 && focus_ != focus_named ? 1 : 0;
                focus_named = focus_;
                ASSERT_EQ(focus_lines(out.out), named) << "seed " << seed << " step " << step << ": " << what;
                ASSERT_EQ(out.out.find("Profile "), std::string::npos) << "seed " << seed << " step " << step;
            }
        }
        // Ctrl+C: every key up, nothing held after the end.
        install_interrupt_handler(::run);
        capture([] { release_on_interrupt(stop_cause::ctrl_c); });
        take_events();
        EXPECT_TRUE(held_.empty()) << "seed " << seed;
        EXPECT_EQ(::run.holds[0].state, 0);
    }

    // Where the profiles are: the current folder, or with folder_moves_ the
    // folder of profiles p (a.ini and c.ini), which the steps move away to
    // p.away and back, and b.ini beside it.
    std::string in_folder(const std::string& name) const { return folder_moves_ ? "p/" + name : name; }
    std::string on_disk(const std::string& file) const {
        return away_ && file.compare(0, 2, "p/") == 0 ? "p.away/" + file.substr(2) : file;
    }
    bool folder_moves_ = false;
    bool away_ = false;
    std::map<std::string, model_profile> saved_away_;  // the last good save of each file while away

    std::vector<model_profile> profiles_;
    std::string focus_;
    DWORD hats_[max_hats] = {JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED, JOY_POVCENTERED};
    std::bitset<max_buttons> buttons_;
    bool unplugged_ = false;
};

class seeds : public run_model, public testing::WithParamInterface<unsigned> {};

TEST_P(seeds, keys_held_are_always_the_models) { play(GetParam(), 2500); }

TEST_P(seeds, keys_held_are_always_the_models_with_four_hats_and_48_buttons) {
    use_stick(report_stick);
    play(GetParam(), 2500);
}

// While the stick rests the focus is not asked: asked before the first keys
// all the same.
TEST_P(seeds, keys_held_are_always_the_models_where_the_focus_waits_while_the_stick_rests) {
    standin::state.focus_may_wait = true;
    play(GetParam(), 2500);
}

// One profile, debug yes, no program line: the trace names each change of
// the focus, and the keys are the profile's for every program.
TEST_P(seeds, keys_held_are_always_the_models_with_the_focus_followed_for_the_trace_alone) {
    play(GetParam(), 2500, true);
}

// The profiles' folder moved away and back now and then, with saves made
// where it went: the profiles in force stay while it is away, and each is
// read as its file is once it is back.
TEST_P(seeds, keys_held_are_always_the_models_while_the_folder_goes_and_comes_back) {
    folder_moves_ = true;
    play(GetParam(), 2500);
}

INSTANTIATE_TEST_SUITE_P(random_runs, seeds, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
