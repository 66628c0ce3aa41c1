// One hatkeys at a time for a user's session: one run follows every stick,
// and two runs would send every key twice (a Startup shortcut and the .bat,
// say). The run that sends keys claims the session for as long as it
// lives; the platform lets go of the claim when the process ends, however
// it ends, so a crashed or killed hatkeys leaves nothing behind.
#pragma once
#include "platform/session_claim.h"

// Claims the session: true when the run may go on (also when the platform
// cannot tell, after a line saying so); false after the message that names
// the other hatkeys and how to stop it.
bool claim_single_run();
