// The wording of what the choice of a stick says: each message of a stick
// not found, passed over or lacking what a hat asks, written here once and
// handed back as text without its line end, for the caller to print
// (through shown_text) or to hand on; and how a stick's hats are shown.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/stick.h"
#include "run/stick_needs.h"

// "Joystick 1 Box has 24 buttons, too few for hat button 30": `what` is
// "hat button" or "up button".
std::string too_few_buttons(int id, const stick_info& info, const char* what, int button);

// A stick passed over for its buttons, after the file that asks for the
// button (with several profiles): too few for the highest hat button where
// that is the highest button `needs` asks, else for the highest up button.
std::string too_few_buttons_asked(const run_state& run, int k, const stick_needs& needs, int id,
                                  const stick_info& info);

// "Joystick 0 Stick has no hat 2".
std::string has_no_hat(int id, const stick_info& info, int hat);

// What of a stick a message speaks of: one of its hats, or a button.
enum class stick_part { hat, button };

// "Can't read hat 2 of joystick 0 Stick: the joystick service shows only its
// first hat and buttons 1 to 32, ...", or "Can't read button 40 ...".
std::string service_cannot_show(stick_part part, int number, int id, const std::string& name);
// The same after the file that asks stick `k` for that hat or button.
std::string service_cannot_show_asked(const run_state& run, int k, stick_part part, int number, int id,
                                      const std::string& name);

// Hat `h`'s up button past the last of stick `id`, in one line: on another
// stick than the hat's, that stick's count of buttons; else "Invalud number
// of up button N" and what the stick has after it (--check, a saved
// profile).
std::string up_button_too_high(int id, const stick_info& info, const hat_settings& h);

// The same at start, after `file` ("b.ini: " or ""): on the hat's own stick
// "Invalud number of up button N", spelt as the e2e cases hold it byte for
// byte, and on a line of its own what the stick has and which hat asks for
// more.
std::vector<std::string> up_button_too_high_at_start(const std::string& file, int id, const stick_info& info,
                                                     const hat_settings& h);

// What stick `k` must have, in the messages of none found: "POV" for the
// first hat; "hat N" for another; "N buttons" when every hat is made of
// buttons, or when only up buttons are on it.
std::string wanted_hat(const run_state& run, int k);

// No joystick fits stick `k`: "Can't find joysticks with POV!", "Can't find
// joystick X52 with hat 2!", after the file that asks (rule_file).
std::string no_joystick_found(const run_state& run, int k);

// --wait and no joystick fits stick `k` yet: "No joystick with POV yet:
// waiting for one", "No joystick X52 with POV yet: waiting for it", after
// the file that asks.
std::string waiting_for_joystick(const run_state& run, int k);

// --check found no stick for `k`: "no joystick with POV plugged in", "no
// joystick X52 with hat 2 plugged in".
std::string no_stick_to_check(const run_state& run, int k);

// Why a rule that names a stick found none with a POV, when that stick
// (`id`, `name`) is there without one: the first hat on stick `k` that
// reads a POV by its file and line, that the stick has none, and that four
// of its buttons make a hat. "" when no hat on it reads a POV.
std::string no_pov_hint(const run_state& run, int k, int id, const std::string& name);

// The rules of followed sticks `other` and `k` both name stick `id`, which
// `other` follows: each value after its file, with several profiles.
std::string both_name_one_stick(const run_state& run, int other, int k, int id);

// "Found joystick 3 Stick with 12 buttons and POV"; a stick without a hat
// (chosen for a hat of buttons alone) without the " and POV".
std::string found_joystick(int id, const stick_info& info);

// --list and --watch found no joystick at all: "No joysticks found".
std::string no_joysticks_found();

// How --list and --watch show a stick's number of hats: "no POV", "POV" for
// one, "2 POVs".
std::string hats_shown(int hats);
