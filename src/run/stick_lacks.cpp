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

std::string what_the_stick_lacks(const run_state& run, const profile_settings& p) {
    for (const hat_settings& hat : hats_of(p)) {
        if (hat.stick < 0) continue;  // its joystick waits for the next start
        const followed_stick& stick = run.sticks[hat.stick];
        if (stick.joyid < 0) continue;  // none followed yet
        // The up button only where it was checked at start: --watch shows
        // every button and needs none.
        std::string lacks = stick_lacks(stick.joyid, stick.info, hat, stick.up_button_checked);
        const followed_stick* button_stick = hat.button_stick >= 0 ? &run.sticks[hat.button_stick] : nullptr;
        if (lacks.empty() && button_on_another_stick(hat) && button_stick && button_stick->joyid >= 0 &&
            button_stick->up_button_checked)
            lacks = up_button_lacks(button_stick->joyid, button_stick->info, hat);
        if (!lacks.empty()) return hat.name.empty() ? lacks : hat_label(hat) + ": " + lacks;
    }
    return "";
}
