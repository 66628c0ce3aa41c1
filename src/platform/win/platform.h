// The program's one door to the platform: on Windows, the real headers.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

// The joystick service's "reload the configuration" call: it is in winmm,
// but MinGW-w64's headers do not declare it.
#ifdef __MINGW32__
extern "C" MMRESULT WINAPI joyConfigChanged(DWORD dwFlags);
#endif
