/* The scripted SDL library by itself, as winebus calls it: the sticks of its
 * script, the events in order and on time, commands from the FIFO, and the
 * refusals in its log. Every Wine case stands on these.
 *
 *   scripted_sdl_test WORKDIR
 */
#define _GNU_SOURCE
#include <SDL.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failures;

#define CHECK(cond)                                                          \
    do {                                                                     \
        if (!(cond)) {                                                       \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                      \
        }                                                                    \
    } while (0)

/* The next event within `ms`; its type is 0 when none came. */
static SDL_Event next_event(int ms) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    if (SDL_WaitEventTimeout(&e, ms) != 1) e.type = 0;
    return e;
}

static char* read_all(const char* path) {
    static char text[8192];
    FILE* f = fopen(path, "r");
    size_t n = f ? fread(text, 1, sizeof text - 1, f) : 0;
    text[n] = '\0';
    if (f) fclose(f);
    return text;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: scripted_sdl_test WORKDIR\n");
        return 2;
    }
    char script[512], fifo[512], log[512];
    snprintf(script, sizeof script, "%s/script", argv[1]);
    snprintf(fifo, sizeof fifo, "%s/commands", argv[1]);
    snprintf(log, sizeof log, "%s/log", argv[1]);
    mkdir(argv[1], 0777);
    unlink(fifo);
    unlink(log);
    if (mkfifo(fifo, 0600) != 0) return 2;
    FILE* f = fopen(script, "w");
    if (!f) return 2;
    fputs("# two sticks at start, then changes by the clock\n"
          "plug s 044f b10a 16 1 T.16000M\n"
          "plug n 044f 0402 4 0 Throttle\n"
          "hat n up\n"
          "bogus line\n"
          "at 60 hat s up-left\n"
          "at 60 button s 2 down\n"
          "at 90 unplug n\n"
          "at 90 plug n\n"
          "# a throttle with two hats and 48 buttons; too many of either is refused\n"
          "plug w 044f 0404 48 2 Warthog Throttle\n"
          "plug big 044f 0405 129 1 Too Many Buttons\n"
          "plug five 044f 0406 8 5 Too Many Hats\n"
          "at 120 hat w 2 left\n"
          "at 120 hat w up\n"
          "at 120 button w 40 down\n"
          "at 120 hat w 3 up\n"
          "at 120 button w 49 down\n",
          f);
    fclose(f);
    setenv("HATKEYS_SDL_SCRIPT", script, 1);
    setenv("HATKEYS_SDL_COMMANDS", fifo, 1);
    setenv("HATKEYS_SDL_LOG", log, 1);

    CHECK(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0);
    Uint32 quit = SDL_RegisterEvents(1);
    CHECK(quit >= SDL_USEREVENT);

    /* The sticks of the script arrive first, by device index. */
    SDL_Event e = next_event(10);
    CHECK(e.type == SDL_JOYDEVICEADDED && e.jdevice.which == 0);
    SDL_Joystick* s = SDL_JoystickOpen(0);
    CHECK(s != NULL);
    if (!s) return 1;
    CHECK(strcmp(SDL_JoystickName(s), "T.16000M") == 0);
    CHECK(SDL_JoystickGetVendor(s) == 0x044f && SDL_JoystickGetProduct(s) == 0xb10a);
    CHECK(SDL_JoystickNumButtons(s) == 16 && SDL_JoystickNumHats(s) == 1 && SDL_JoystickNumAxes(s) == 2);
    CHECK(SDL_JoystickGetHat(s, 0) == SDL_HAT_CENTERED);
    e = next_event(10);
    CHECK(e.type == SDL_JOYDEVICEADDED && e.jdevice.which == 1);
    SDL_Joystick* n = SDL_JoystickOpen(1);
    CHECK(n != NULL && n != s);
    if (!n) return 1;
    CHECK(SDL_JoystickNumHats(n) == 0 && SDL_JoystickNumButtons(n) == 4);
    CHECK(SDL_JoystickInstanceID(n) != SDL_JoystickInstanceID(s));
    e = next_event(10);
    CHECK(e.type == SDL_JOYDEVICEADDED && e.jdevice.which == 2);
    SDL_Joystick* w = SDL_JoystickOpen(2);
    CHECK(w != NULL);
    if (!w) return 1;
    CHECK(SDL_JoystickNumHats(w) == 2 && SDL_JoystickNumButtons(w) == 48);
    CHECK(SDL_JoystickOpen(3) == NULL); /* the refused ones never came */
    CHECK(strcmp(SDL_JoystickGetSerial(n), SDL_JoystickGetSerial(s)) != 0);
    char serial[16];
    snprintf(serial, sizeof serial, "%s", SDL_JoystickGetSerial(n));
    SDL_JoystickID n_instance = SDL_JoystickInstanceID(n);
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(s), guid, sizeof guid);
    CHECK(strlen(guid) == 32 && strncmp(guid, "030000004f0400000ab1000000010000", 32) == 0);

    /* Nothing before the clock says so: the wait times out, after its time. */
    Uint32 before = SDL_GetTicks();
    CHECK(next_event(20).type == 0);
    CHECK(SDL_GetTicks() - before >= 19);
    e = next_event(200);
    CHECK(e.type == SDL_JOYHATMOTION && e.jhat.which == SDL_JoystickInstanceID(s) && e.jhat.hat == 0 &&
          e.jhat.value == SDL_HAT_LEFTUP);
    CHECK(SDL_GetTicks() >= 60);
    CHECK(SDL_JoystickGetHat(s, 0) == SDL_HAT_LEFTUP);
    e = next_event(10);
    CHECK(e.type == SDL_JOYBUTTONDOWN && e.jbutton.button == 1 && e.jbutton.state == SDL_PRESSED);

    /* Out and back in: removed by instance, added by index, a new instance
     * with the same serial number. */
    e = next_event(200);
    CHECK(e.type == SDL_JOYDEVICEREMOVED && e.jdevice.which == n_instance);
    e = next_event(10);
    CHECK(e.type == SDL_JOYDEVICEADDED && e.jdevice.which == 2); /* after s and w, which stayed */
    SDL_Joystick* back = SDL_JoystickOpen(2);
    CHECK(back != NULL);
    if (!back) return 1;
    CHECK(SDL_JoystickInstanceID(back) != n_instance && strcmp(SDL_JoystickGetSerial(back), serial) == 0);
    CHECK(strcmp(SDL_JoystickName(back), "Throttle") == 0);

    /* The second hat by its number, the first by default, and a button past
     * 32: each its own event, and the hats kept apart. */
    e = next_event(200);
    CHECK(e.type == SDL_JOYHATMOTION && e.jhat.which == SDL_JoystickInstanceID(w) && e.jhat.hat == 1 &&
          e.jhat.value == SDL_HAT_LEFT);
    e = next_event(10);
    CHECK(e.type == SDL_JOYHATMOTION && e.jhat.hat == 0 && e.jhat.value == SDL_HAT_UP);
    CHECK(SDL_JoystickGetHat(w, 0) == SDL_HAT_UP && SDL_JoystickGetHat(w, 1) == SDL_HAT_LEFT);
    CHECK(SDL_JoystickGetHat(w, 2) == SDL_HAT_CENTERED);
    e = next_event(10);
    CHECK(e.type == SDL_JOYBUTTONDOWN && e.jbutton.which == SDL_JoystickInstanceID(w) && e.jbutton.button == 39);

    /* A command from the FIFO takes effect when it arrives. */
    int fd = open(fifo, O_WRONLY);
    CHECK(fd >= 0);
    const char* commands = "hat s right\nmark here\nbutton s 2 up\nbutton s 17 down\n";
    CHECK(write(fd, commands, strlen(commands)) == (ssize_t)strlen(commands));
    close(fd);
    e = next_event(1000);
    CHECK(e.type == SDL_JOYHATMOTION && e.jhat.value == SDL_HAT_RIGHT);
    e = next_event(1000);
    CHECK(e.type == SDL_JOYBUTTONUP && e.jbutton.button == 1 && e.jbutton.state == SDL_RELEASED);

    /* winebus's own quit event comes back as it was pushed. */
    SDL_Event q;
    memset(&q, 0, sizeof q);
    q.type = quit;
    CHECK(SDL_PushEvent(&q) == 1);
    CHECK(next_event(100).type == quit);
    CHECK(next_event(20).type == 0);

    /* The log: each event in the order winebus took it, and each refusal. */
    const char* text = read_all(log);
    const char* order[] = {" init\n", " plug s 044f:b10a", " open s\n", " plug n 044f:0402", " hat s up-left\n",
                           " button s 2 down\n", " unplug n\n", " plug n 044f:0402", " hat s right\n",
                           " mark here\n", " button s 2 up\n"};
    const char* hats[] = {" hat w 2 left\n", " hat w up\n", " button w 40 down\n"};
    const char* at = text;
    for (size_t i = 0; i < sizeof order / sizeof *order; ++i) {
        const char* found = strstr(at, order[i]);
        if (!found) fprintf(stderr, "log: no %s after %.40s\n", order[i], at);
        CHECK(found != NULL);
        if (found) at = found;
    }
    at = text;
    for (size_t i = 0; i < sizeof hats / sizeof *hats; ++i) {
        const char* found = strstr(at, hats[i]);
        if (!found) fprintf(stderr, "log: no %s after %.40s\n", hats[i], at);
        CHECK(found != NULL);
        if (found) at = found;
    }
    CHECK(strstr(text, " error the stick has no hat: hat n up\n") != NULL);
    CHECK(strstr(text, " error want hat KEY [N] DIRECTION, N from 1 to the stick's hats: hat w 3 up\n") != NULL);
    CHECK(strstr(text, " error want button KEY BUTTON down|up, BUTTON from 1 to the stick's count: button w 49") !=
          NULL);
    CHECK(strstr(text, "0 to 128 buttons, 0 to 4 hats: plug big ") != NULL);
    CHECK(strstr(text, "0 to 128 buttons, 0 to 4 hats: plug five ") != NULL);
    CHECK(strstr(text, " error unknown command: bogus line\n") != NULL);
    CHECK(strstr(text, " error want button KEY BUTTON down|up") != NULL);
    if (failures) fprintf(stderr, "the log:\n%s", text);
    return failures ? 1 : 0;
}
