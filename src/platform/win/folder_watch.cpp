// Watching the profiles' folders on Windows: not yet; a saved profile takes
// effect at the next start.
#include "platform_extras.h"

void watch_folders(const std::vector<std::string>&) {}
