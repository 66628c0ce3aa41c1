// hatkeys --watch: the hats and the buttons of every joystick plugged in,
// live, on one line that is written over in place, so that a player sees
// which number a button has and that the stick is seen: those the profiles
// follow with the hats they read, every other one with all its hats. It
// sends no key.
#pragma once
#include "core/model.h"
#include <string>
#include <vector>

#include "core/button_hat.h"
#include "app/command_line.h"
#include "platform.h"
#include "platform/stick.h"

// What the line shows for one reading: each hat of `hats` (numbers from 1)
// by its sector's names in a profile ("fwd-right (a45)", "centre" above
// 35999; "no answer" when the reading failed), after "hat N" ("hat" alone
// when it is the first hat alone), and the numbers of the buttons held,
// from 1, as the profile numbers them. Each hat of buttons of
// `button_hats` (forward, right, back, left) comes after them as "hat
// buttons F R B L" and its sector. `labels`, for the hats and then the hats
// of buttons in that order, names each before its sector ("" for none).
std::string watch_text(bool answered, const stick_reading& reading, const std::vector<int>& hats,
                       const std::vector<hat_button_numbers>& button_hats = {},
                       const std::vector<std::string>& labels = {});

// The labels of those hats of followed stick `k` for watch_text: the
// sections of the run's profiles that read each ("[Coolie]", "[A]/[B]"),
// "" for a hat that none reads (the first hats, which the stick's name
// labels).
std::vector<std::string> watched_labels(const run_state& run, const std::vector<int>& hats,
                                        const std::vector<hat_button_numbers>& button_hats, int k);

// The hats --watch shows of followed stick `k`: those of the run's
// profiles' hats that read it; of a stick that no profile follows
// (`followed` false), every hat it has. And those hats of buttons.
std::vector<int> watched_hats(const run_state& run, const stick_info& info, bool followed, int k);
std::vector<hat_button_numbers> watched_button_hats(const run_state& run, int k);

// The line that names a watched stick before the watch begins: "Watching
// joystick 2 TWCS Throttle with 14 buttons and no POV, which no profile
// follows; Ctrl+C stops". A single hat goes unsaid; `followed` false with
// `has_profile` says that the profiles do not follow it.
std::string watching_line(int id, const stick_info& info, bool followed, bool has_profile);

// What writes `text` over a line of `shown` characters: a carriage return,
// the text and the blanks that cover the rest of the old line. `shown`
// becomes the text's length.
std::string rewrite(const std::string& text, std::size_t& shown);

// Reads the profile when the command line names one or one is found, finds
// the joysticks it follows, and shows the line of those and of every other
// joystick (without a profile, of every joystick) until Ctrl+C. Returns the
// exit status: 0 after Ctrl+C, 1 when the profile or a joystick it follows
// cannot be had, or no joystick is plugged in, after the message.
int watch_joystick(run_state& run, const command_line& command);
