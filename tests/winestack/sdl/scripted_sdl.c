/* A scripted libSDL2-2.0.so.0 for Wine's own joystick stack.
 *
 * Wine's winebus driver loads SDL with dlopen and takes its joysticks as HID
 * devices. This library answers the part of SDL that winebus uses, with
 * sticks that a script and live commands plug in, move and unplug, so that
 * Wine's winmm, dinput and hid see them as if they were real.
 *
 * Environment (read once, at SDL_Init):
 *   HATKEYS_SDL_SCRIPT    a script file: commands, one a line, each taking
 *                         effect at once or "at MS" ms after SDL_Init
 *   HATKEYS_SDL_COMMANDS  a FIFO: commands written to it take effect on
 *                         arrival (the library keeps it open itself, so any
 *                         number of writers may come and go)
 *   HATKEYS_SDL_LOG       the log: one line per event handed to winebus,
 *                         "<ms> <event>", the time on CLOCK_MONOTONIC_RAW
 *                         (Wine's QueryPerformanceCounter runs on the same
 *                         clock); also each bad command, as "<ms> error ..."
 *
 * Commands (KEY names a stick in later commands; BUTTON counts from 1, as a
 * profile does, and is SDL's button BUTTON - 1):
 *   plug KEY VVVV PPPP BUTTONS HATS NAME...
 *                         a new stick with two axes, BUTTONS buttons (0 to
 *                         128) and HATS hats (0 to 4); \xNN in NAME is the
 *                         byte NN, for a name with control characters
 *   plug KEY              the same stick plugged back in (each new stick has
 *                         a serial number of its own, which Wine takes into
 *                         the device's instance path; this one keeps its)
 *   unplug KEY
 *   hat KEY [N] DIRECTION centre up up-right right down-right down down-left left up-left;
 *                         N counts the stick's hats from 1 (SDL's hat N - 1),
 *                         1 when left out
 *   button KEY BUTTON down|up
 *   mark TEXT...          only logged, once the events before it are handed over
 *   at MS COMMAND         (script only) COMMAND at MS ms after SDL_Init
 */
#define _GNU_SOURCE
#include <SDL.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* max_sticks: every plug of the session, one case's after another's. */
enum { max_sticks = 256, max_queue = 1024, max_timed = 1024, key_len = 16, name_len = 128,
       most_hats = 4, most_buttons = 128 };

struct _SDL_Joystick {
    char key[key_len];
    char name[name_len];
    char serial[16]; /* one per stick: a stick plugged back in keeps it */
    Uint16 vendor, product;
    int buttons, hats;
    int present;
    SDL_JoystickID instance;
    Uint8 hat[most_hats];
    Uint32 pressed[most_buttons / 32]; /* bit n % 32 of word n / 32: SDL button n */
};

/* A queued event: what winebus gets, or a mark that is only logged. */
struct queued {
    SDL_Event event;
    SDL_Joystick* added; /* for SDL_JOYDEVICEADDED: the index is taken at hand-over */
    char text[160];      /* how the log shows it */
    int is_mark;
};

struct timed {
    double at_ms;
    char line[256];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake; /* on CLOCK_MONOTONIC: see make_wake */
static pthread_once_t wake_made = PTHREAD_ONCE_INIT;
static SDL_Joystick sticks[max_sticks];
static int stick_count;
static SDL_JoystickID next_instance;
static struct queued queue[max_queue];
static int queue_head, queue_len;
static struct timed timed[max_timed];
static int timed_count, timed_next;
static double start_ms;
static FILE* log_file;
static int initialised;
static Uint32 next_user_event = SDL_USEREVENT;
static char last_error[128] = "";

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC_RAW, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static void log_line(const char* format, ...) {
    if (!log_file) return;
    va_list args;
    va_start(args, format);
    fprintf(log_file, "%.3f ", now_ms());
    vfprintf(log_file, format, args);
    fputc('\n', log_file);
    va_end(args);
    fflush(log_file);
}

static const char* const hat_names[] = {"centre", "up", "up-right", "right", "down-right",
                                        "down", "down-left", "left", "up-left"};
static const Uint8 hat_values[] = {SDL_HAT_CENTERED, SDL_HAT_UP, SDL_HAT_RIGHTUP, SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                   SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT, SDL_HAT_LEFTUP};

/* `text` into `out` (of `size` bytes, cut to fit), each \xNN (two hex
 * digits) as the byte NN. */
static void name_bytes(char* out, size_t size, const char* text) {
    size_t n = 0;
    while (*text && n + 1 < size) {
        if (text[0] == '\\' && text[1] == 'x' && isxdigit((unsigned char)text[2]) && isxdigit((unsigned char)text[3])) {
            char hex[3] = {text[2], text[3], 0};
            out[n++] = (char)strtol(hex, NULL, 16);
            text += 4;
        } else {
            out[n++] = *text++;
        }
    }
    out[n] = 0;
}

/* The present stick called `key`, or the latest one of that name when
 * `present` is 0. */
static SDL_Joystick* find_stick(const char* key, int present) {
    for (int i = stick_count - 1; i >= 0; --i)
        if (strcmp(sticks[i].key, key) == 0 && (!present || sticks[i].present)) return &sticks[i];
    return NULL;
}

static void enqueue(const SDL_Event* event, SDL_Joystick* added, int is_mark, const char* text) {
    if (queue_len == max_queue) {
        log_line("error the event queue is full; dropped %s", text);
        return;
    }
    struct queued* q = &queue[(queue_head + queue_len++) % max_queue];
    memset(q, 0, sizeof *q);
    if (event) q->event = *event;
    q->added = added;
    q->is_mark = is_mark;
    snprintf(q->text, sizeof q->text, "%s", text);
    pthread_cond_broadcast(&wake);
}

static int bad(const char* line, const char* why) {
    log_line("error %s: %s", why, line);
    return 0;
}

/* Carries out one command (without "at"), under the lock. */
static int run_command(const char* line) {
    char word[16] = "", key[key_len + 1] = "", text[160];
    int used = 0;
    if (sscanf(line, "%15s %n", word, &used) < 1) return 1; /* blank */
    const char* rest = line + used;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    if (strcmp(word, "mark") == 0) {
        snprintf(text, sizeof text, "mark %s", rest);
        enqueue(NULL, NULL, 1, text);
        return 1;
    }
    if (strcmp(word, "plug") != 0 && strcmp(word, "unplug") != 0 && strcmp(word, "hat") != 0 &&
        strcmp(word, "button") != 0)
        return bad(line, "unknown command");
    if (sscanf(rest, "%16s %n", key, &used) < 1 || strlen(key) >= key_len) return bad(line, "no stick name");
    rest += used;
    if (strcmp(word, "plug") == 0) {
        if (find_stick(key, 1)) return bad(line, "already plugged in");
        if (stick_count == max_sticks) return bad(line, "too many plugs");
        SDL_Joystick* s = &sticks[stick_count];
        unsigned vendor, product;
        int buttons, hats, name_at = 0;
        if (*rest == '\0') {
            SDL_Joystick* before = find_stick(key, 0);
            if (!before) return bad(line, "an unknown stick needs its ids, buttons and name");
            *s = *before;
        } else {
            if (sscanf(rest, "%4x %4x %d %d %n", &vendor, &product, &buttons, &hats, &name_at) < 4 || name_at == 0 ||
                buttons < 0 || buttons > most_buttons || hats < 0 || hats > most_hats)
                return bad(line, "want plug KEY VVVV PPPP BUTTONS HATS NAME, 0 to 128 buttons, 0 to 4 hats");
            memset(s, 0, sizeof *s);
            memcpy(s->key, key, strlen(key) + 1);
            name_bytes(s->name, sizeof s->name, rest + name_at);
            s->vendor = (Uint16)vendor;
            s->product = (Uint16)product;
            s->buttons = buttons;
            s->hats = hats;
            snprintf(s->serial, sizeof s->serial, "%04d", (int)next_instance);
        }
        ++stick_count;
        s->present = 1;
        s->instance = next_instance++;
        memset(s->hat, SDL_HAT_CENTERED, sizeof s->hat);
        memset(s->pressed, 0, sizeof s->pressed);
        event.type = SDL_JOYDEVICEADDED;
        snprintf(text, sizeof text, "plug %s %04x:%04x instance %d", s->key, s->vendor, s->product, (int)s->instance);
        enqueue(&event, s, 0, text);
        return 1;
    }
    SDL_Joystick* s = find_stick(key, 1);
    if (!s) return bad(line, "no such stick plugged in");
    if (strcmp(word, "unplug") == 0) {
        s->present = 0;
        event.jdevice.type = SDL_JOYDEVICEREMOVED;
        event.jdevice.which = s->instance;
        snprintf(text, sizeof text, "unplug %s", s->key);
        enqueue(&event, NULL, 0, text);
        return 1;
    }
    if (strcmp(word, "hat") == 0) {
        if (s->hats == 0) return bad(line, "the stick has no hat");
        int number = 1;
        char direction[16] = "";
        if (sscanf(rest, "%d %15s", &number, direction) < 2) {
            number = 1;
            sscanf(rest, "%15s", direction);
        } else if (number < 1 || number > s->hats) {
            return bad(line, "want hat KEY [N] DIRECTION, N from 1 to the stick's hats");
        }
        for (unsigned i = 0; i < sizeof hat_values; ++i)
            if (strcmp(direction, hat_names[i]) == 0) {
                s->hat[number - 1] = hat_values[i];
                event.jhat.type = SDL_JOYHATMOTION;
                event.jhat.which = s->instance;
                event.jhat.hat = (Uint8)(number - 1);
                event.jhat.value = hat_values[i];
                /* Hat 1 keeps the short form, which the cases' runner waits for. */
                if (number == 1) snprintf(text, sizeof text, "hat %s %s", s->key, direction);
                else snprintf(text, sizeof text, "hat %s %d %s", s->key, number, direction);
                enqueue(&event, NULL, 0, text);
                return 1;
            }
        return bad(line, "unknown hat direction");
    }
    if (strcmp(word, "button") == 0) {
        int number = 0;
        char how[8] = "";
        if (sscanf(rest, "%d %7s", &number, how) < 2 || number < 1 || number > s->buttons ||
            (strcmp(how, "down") != 0 && strcmp(how, "up") != 0))
            return bad(line, "want button KEY BUTTON down|up, BUTTON from 1 to the stick's count");
        int down = strcmp(how, "down") == 0;
        Uint32 bit = 1u << ((number - 1) % 32);
        Uint32* word = &s->pressed[(number - 1) / 32];
        *word = down ? (*word | bit) : (*word & ~bit);
        event.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = s->instance;
        event.jbutton.button = (Uint8)(number - 1);
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        snprintf(text, sizeof text, "button %s %d %s", s->key, number, how);
        enqueue(&event, NULL, 0, text);
        return 1;
    }
    return 0; /* not reached: the word was checked above */
}

static void read_script(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) {
        log_line("error cannot read the script %s: %s", path, strerror(errno));
        return;
    }
    char line[256];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '#') continue;
        double at = 0;
        int used = 0;
        if (sscanf(line, " at %lf %n", &at, &used) >= 1 && used > 0) {
            if (timed_count == max_timed || (timed_count && at < timed[timed_count - 1].at_ms)) {
                bad(line, "times must grow");
                continue;
            }
            timed[timed_count].at_ms = at;
            snprintf(timed[timed_count].line, sizeof timed[timed_count].line, "%s", line + used);
            ++timed_count;
        } else {
            run_command(line);
        }
    }
    fclose(f);
}

static void* read_commands(void* path) {
    /* One reader of the commands at a time. Wine was seen to start a second
     * winebus (and so this library again) beside the first, in a process of
     * its own; two readers would share the commands out between them. A
     * later one waits until the first has gone, with no stick meanwhile. */
    char lock_path[4096];
    snprintf(lock_path, sizeof lock_path, "%s.lock", (const char*)path);
    int lock_fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd >= 0 && flock(lock_fd, LOCK_EX | LOCK_NB) < 0) {
        pthread_mutex_lock(&lock);
        log_line("waiting: another process reads the commands");
        pthread_mutex_unlock(&lock);
        while (flock(lock_fd, LOCK_EX) < 0 && errno == EINTR) {
        }
        pthread_mutex_lock(&lock);
        log_line("reading the commands");
        pthread_mutex_unlock(&lock);
    }
    /* Read and write: the FIFO never reads as ended when a writer closes it. */
    int fd = open((const char*)path, O_RDWR);
    if (fd < 0) {
        pthread_mutex_lock(&lock);
        log_line("error cannot open the commands %s: %s", (const char*)path, strerror(errno));
        pthread_mutex_unlock(&lock);
        return NULL;
    }
    FILE* f = fdopen(fd, "r");
    char line[256];
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = '\0';
        pthread_mutex_lock(&lock);
        if (strncmp(line, "at ", 3) == 0) bad(line, "\"at\" belongs in the script; a command takes effect at once");
        else run_command(line);
        pthread_mutex_unlock(&lock);
    }
    return NULL;
}

/* The timed commands that are due, under the lock. */
static void run_due(void) {
    double t = now_ms() - start_ms;
    while (timed_next < timed_count && timed[timed_next].at_ms <= t) run_command(timed[timed_next++].line);
}

static int stick_index(const SDL_Joystick* wanted) {
    int index = 0;
    for (int i = 0; i < stick_count; ++i) {
        if (&sticks[i] == wanted) return index;
        if (sticks[i].present) ++index;
    }
    return -1;
}

/* The condition's time-outs are on CLOCK_MONOTONIC, as the waits count
 * them; a default one would read them as CLOCK_REALTIME, long past. */
static void make_wake(void) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&wake, &attr);
    pthread_condattr_destroy(&attr);
}

/* ---- SDL's functions ---------------------------------------------------- */

int SDL_Init(Uint32 flags) {
    (void)flags;
    pthread_once(&wake_made, make_wake);
    pthread_mutex_lock(&lock);
    if (!initialised) {
        initialised = 1;
        start_ms = now_ms();
        const char* log_path = getenv("HATKEYS_SDL_LOG");
        if (log_path) log_file = fopen(log_path, "a");
        log_line("init");
        const char* script = getenv("HATKEYS_SDL_SCRIPT");
        if (script) read_script(script);
        const char* commands = getenv("HATKEYS_SDL_COMMANDS");
        if (commands) {
            pthread_t reader;
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            pthread_create(&reader, &attr, read_commands, (void*)commands);
            pthread_attr_destroy(&attr);
        }
    }
    pthread_mutex_unlock(&lock);
    return 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    pthread_once(&wake_made, make_wake);
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    long long ns = until.tv_nsec + (long long)timeout * 1000000LL;
    until.tv_sec += ns / 1000000000LL;
    until.tv_nsec = ns % 1000000000LL;
    pthread_mutex_lock(&lock);
    for (;;) {
        run_due();
        while (queue_len > 0 && queue[queue_head].is_mark) {
            log_line("%s", queue[queue_head].text);
            queue_head = (queue_head + 1) % max_queue;
            --queue_len;
        }
        if (queue_len > 0) {
            struct queued* q = &queue[queue_head];
            queue_head = (queue_head + 1) % max_queue;
            --queue_len;
            if (q->added) {
                if (!q->added->present) {
                    log_line("%s: gone again before it was handed over", q->text);
                    continue;
                }
                q->event.jdevice.which = stick_index(q->added);
            }
            q->event.common.timestamp = (Uint32)(now_ms() - start_ms);
            if (event) *event = q->event;
            if (q->event.type < SDL_USEREVENT) log_line("%s", q->text);
            pthread_mutex_unlock(&lock);
            return 1;
        }
        /* Wake for the next timed command, or at the time-out. */
        struct timespec next = until;
        if (timed_next < timed_count) {
            double due = start_ms + timed[timed_next].at_ms - now_ms();
            struct timespec t;
            clock_gettime(CLOCK_MONOTONIC, &t);
            long long n = t.tv_nsec + (long long)(due > 0 ? due * 1e6 : 0);
            t.tv_sec += n / 1000000000LL;
            t.tv_nsec = n % 1000000000LL;
            if (t.tv_sec < next.tv_sec || (t.tv_sec == next.tv_sec && t.tv_nsec < next.tv_nsec)) next = t;
        }
        int waited = pthread_cond_timedwait(&wake, &lock, &next);
        if (waited == ETIMEDOUT && (next.tv_sec == until.tv_sec && next.tv_nsec == until.tv_nsec)) {
            run_due();
            if (queue_len == 0) {
                pthread_mutex_unlock(&lock);
                return 0;
            }
        }
    }
}

int SDL_WaitEvent(SDL_Event* event) { return SDL_WaitEventTimeout(event, 1000000); }

int SDL_PushEvent(SDL_Event* event) {
    pthread_once(&wake_made, make_wake);
    pthread_mutex_lock(&lock);
    enqueue(event, NULL, 0, "user event");
    pthread_mutex_unlock(&lock);
    return 1;
}

Uint32 SDL_RegisterEvents(int numevents) {
    pthread_mutex_lock(&lock);
    Uint32 first = next_user_event;
    next_user_event += (Uint32)numevents;
    pthread_mutex_unlock(&lock);
    return first;
}

Uint32 SDL_GetTicks(void) { return (Uint32)(now_ms() - start_ms); }
const char* SDL_GetError(void) { return last_error; }

SDL_Joystick* SDL_JoystickOpen(int device_index) {
    SDL_Joystick* found = NULL;
    pthread_mutex_lock(&lock);
    int index = 0;
    for (int i = 0; i < stick_count && !found; ++i)
        if (sticks[i].present && index++ == device_index) found = &sticks[i];
    if (found) log_line("open %s", found->key);
    else snprintf(last_error, sizeof last_error, "no joystick at index %d", device_index);
    pthread_mutex_unlock(&lock);
    return found;
}

void SDL_JoystickClose(SDL_Joystick* joystick) { (void)joystick; }
int SDL_JoystickEventState(int state) { return state < 0 ? SDL_ENABLE : state; }
const char* SDL_JoystickName(SDL_Joystick* joystick) { return joystick->name; }
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) { return joystick->instance; }
Uint16 SDL_JoystickGetVendor(SDL_Joystick* joystick) { return joystick->vendor; }
Uint16 SDL_JoystickGetProduct(SDL_Joystick* joystick) { return joystick->product; }
Uint16 SDL_JoystickGetProductVersion(SDL_Joystick* joystick) { (void)joystick; return 0x0100; }
const char* SDL_JoystickGetSerial(SDL_Joystick* joystick) { return joystick->serial; }
SDL_JoystickType SDL_JoystickGetType(SDL_Joystick* joystick) { (void)joystick; return SDL_JOYSTICK_TYPE_UNKNOWN; }
int SDL_JoystickNumAxes(SDL_Joystick* joystick) { (void)joystick; return 2; }
int SDL_JoystickNumBalls(SDL_Joystick* joystick) { (void)joystick; return 0; }
int SDL_JoystickNumHats(SDL_Joystick* joystick) { return joystick->hats; }
int SDL_JoystickNumButtons(SDL_Joystick* joystick) { return joystick->buttons; }
Sint16 SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis) { (void)joystick; (void)axis; return 0; }

Uint8 SDL_JoystickGetHat(SDL_Joystick* joystick, int hat) {
    pthread_mutex_lock(&lock);
    Uint8 value = hat >= 0 && hat < joystick->hats ? joystick->hat[hat] : SDL_HAT_CENTERED;
    pthread_mutex_unlock(&lock);
    return value;
}

/* A GUID as SDL makes one for a USB device: bus, vendor, product, version. */
SDL_JoystickGUID SDL_JoystickGetGUID(SDL_Joystick* joystick) {
    SDL_JoystickGUID guid;
    memset(&guid, 0, sizeof guid);
    Uint16 words[8] = {0x0003, 0, joystick->vendor, 0, joystick->product, 0, 0x0100, 0};
    for (int i = 0; i < 8; ++i) {
        guid.data[2 * i] = (Uint8)(words[i] & 0xff);
        guid.data[2 * i + 1] = (Uint8)(words[i] >> 8);
    }
    return guid;
}

void SDL_JoystickGetGUIDString(SDL_JoystickGUID guid, char* pszGUID, int cbGUID) {
    static const char hex[] = "0123456789abcdef";
    int at = 0;
    for (int i = 0; i < 16 && at + 2 < cbGUID; ++i) {
        pszGUID[at++] = hex[guid.data[i] >> 4];
        pszGUID[at++] = hex[guid.data[i] & 0xf];
    }
    if (cbGUID > 0) pszGUID[at] = '\0';
}

/* No rumble, no force feedback, no game-controller mapping: plain joysticks. */
int SDL_JoystickRumble(SDL_Joystick* j, Uint16 low, Uint16 high, Uint32 ms) {
    (void)j, (void)low, (void)high, (void)ms;
    return -1;
}
int SDL_JoystickRumbleTriggers(SDL_Joystick* j, Uint16 left, Uint16 right, Uint32 ms) {
    (void)j, (void)left, (void)right, (void)ms;
    return -1;
}
int SDL_JoystickIsHaptic(SDL_Joystick* joystick) { (void)joystick; return 0; }
SDL_bool SDL_IsGameController(int joystick_index) { (void)joystick_index; return SDL_FALSE; }
SDL_GameController* SDL_GameControllerOpen(int joystick_index) { (void)joystick_index; return NULL; }
void SDL_GameControllerClose(SDL_GameController* c) { (void)c; }
const char* SDL_GameControllerName(SDL_GameController* c) { (void)c; return NULL; }
int SDL_GameControllerEventState(int state) { return state < 0 ? SDL_ENABLE : state; }
int SDL_GameControllerAddMapping(const char* mapping) { (void)mapping; return 0; }
Sint16 SDL_GameControllerGetAxis(SDL_GameController* c, SDL_GameControllerAxis a) { (void)c, (void)a; return 0; }
Uint8 SDL_GameControllerGetButton(SDL_GameController* c, SDL_GameControllerButton b) { (void)c, (void)b; return 0; }

SDL_Haptic* SDL_HapticOpenFromJoystick(SDL_Joystick* joystick) { (void)joystick; return NULL; }
void SDL_HapticClose(SDL_Haptic* h) { (void)h; }
unsigned int SDL_HapticQuery(SDL_Haptic* h) { (void)h; return 0; }
int SDL_HapticNumAxes(SDL_Haptic* h) { (void)h; return -1; }
int SDL_HapticNewEffect(SDL_Haptic* h, SDL_HapticEffect* e) { (void)h, (void)e; return -1; }
int SDL_HapticUpdateEffect(SDL_Haptic* h, int id, SDL_HapticEffect* e) { (void)h, (void)id, (void)e; return -1; }
int SDL_HapticRunEffect(SDL_Haptic* h, int id, Uint32 n) { (void)h, (void)id, (void)n; return -1; }
int SDL_HapticStopEffect(SDL_Haptic* h, int id) { (void)h, (void)id; return -1; }
void SDL_HapticDestroyEffect(SDL_Haptic* h, int id) { (void)h, (void)id; }
int SDL_HapticGetEffectStatus(SDL_Haptic* h, int id) { (void)h, (void)id; return -1; }
int SDL_HapticSetGain(SDL_Haptic* h, int gain) { (void)h, (void)gain; return -1; }
int SDL_HapticSetAutocenter(SDL_Haptic* h, int a) { (void)h, (void)a; return -1; }
int SDL_HapticPause(SDL_Haptic* h) { (void)h; return -1; }
int SDL_HapticUnpause(SDL_Haptic* h) { (void)h; return -1; }
int SDL_HapticStopAll(SDL_Haptic* h) { (void)h; return -1; }
int SDL_HapticRumbleSupported(SDL_Haptic* h) { (void)h; return 0; }
int SDL_HapticRumbleInit(SDL_Haptic* h) { (void)h; return -1; }
int SDL_HapticRumblePlay(SDL_Haptic* h, float strength, Uint32 length) { (void)h, (void)strength, (void)length; return -1; }
int SDL_HapticRumbleStop(SDL_Haptic* h) { (void)h; return -1; }
