// A game for the end-to-end test of hatkeys-and-game.bat: writes the folder
// it was started in, and its arguments when it has any (the link that
// opened it), into the file that HATKEYS_E2E_GAME_LOG names, and ends.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    char log[MAX_PATH], folder[MAX_PATH];
    if (!GetEnvironmentVariableA("HATKEYS_E2E_GAME_LOG", log, sizeof log)) return 2;
    if (!GetCurrentDirectoryA(sizeof folder, folder)) return 3;
    std::FILE* f = std::fopen(log, "w");
    if (!f) return 4;
    std::fprintf(f, "started in %s\n", folder);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "argument %s\n", argv[i]);
    std::fclose(f);
    return 0;
}
