#include "run/stick_lacks.h"

#include <string>

#include "core/model.h"
#include "run/stick_messages.h"
#include "run/stick_needs.h"

std::string stick_lacks(int id, const stick_info& stick, const hat_settings& p, bool buttons_checked) {
    if (service_hides_hat(stick, p.hat)) return service_cannot_show(stick_part::hat, p.hat, id, stick.name);
    if (p.hat > stick.hats) return has_no_hat(id, stick, p.hat);
    int hat_button = highest_hat_button(p);
    if (hat_button > stick.buttons) return too_few_buttons(id, stick, "hat button", hat_button);
    if (service_hides_button(stick, hat_button))
        return service_cannot_show(stick_part::button, hat_button, id, stick.name);
    if (buttons_checked && !button_on_another_stick(p)) return up_button_lacks(id, stick, p);
    return "";
}

std::string up_button_lacks(int id, const stick_info& stick, const hat_settings& p) {
    if (p.button_no > stick.buttons) return up_button_too_high(id, stick, p);
    if (service_hides_button(stick, p.button_no))
        return service_cannot_show(stick_part::button, p.button_no, id, stick.name);
    return "";
}

std::string hat_lacks(const hat_settings& hat, const checked_stick& stick, const checked_stick& button_stick) {
    std::string lacks = stick.id >= 0 ? stick_lacks(stick.id, *stick.info, hat, stick.up_buttons_checked) : "";
    if (lacks.empty() && button_on_another_stick(hat) && button_stick.id >= 0 && button_stick.up_buttons_checked)
        lacks = up_button_lacks(button_stick.id, *button_stick.info, hat);
    if (lacks.empty() || hat.name.empty()) return lacks;
    return hat_label(hat) + ": " + lacks;
}

namespace {

// A followed stick as a saved profile is checked against it: its up
// buttons only where start-up checked them (--watch shows every button and
// needs none); none for -1, a stick the run does not follow yet.
checked_stick followed_as_checked(const run_state& run, int k) {
    if (k < 0) return checked_stick();
    const followed_stick& stick = run.sticks[k];
    return {stick.joyid, &stick.info, stick.up_button_checked};
}

}  // namespace

std::string what_the_stick_lacks(const run_state& run, const profile_settings& p) {
    for (const hat_settings& hat : hats_of(p)) {
        if (hat.stick < 0) continue;  // its joystick waits for the next start
        if (run.sticks[hat.stick].joyid < 0) continue;  // none followed yet
        std::string lacks =
            hat_lacks(hat, followed_as_checked(run, hat.stick), followed_as_checked(run, hat.button_stick));
        if (!lacks.empty()) return lacks;
    }
    return "";
}
