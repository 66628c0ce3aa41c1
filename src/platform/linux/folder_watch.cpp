// Watching the profiles' folders on Linux: not yet; a saved profile takes
// effect at the next start.
#include "platform_extras.h"

void watch_folders(const std::vector<std::string>&) {}
