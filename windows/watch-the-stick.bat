@echo off
rem Shows the joystick that hatkeys follows: its hat and the number of every
rem button held, live, as hatkeys --watch does, in a window of its own.
rem
rem Double-click this file, hold the button you want as the up button and
rem read its number; put it in the profile's button line. It reads the
rem profiles in the folder profiles, as the README's shortcut and
rem hatkeys-and-game.bat do, so it shows the joystick they choose. It sends
rem no key. Close the window when you are done (or press Ctrl+C in it); when
rem hatkeys ends by itself, the window stays open so that its message can be
rem read.

title hatkeys --watch
cd /d "%~dp0"
hatkeys.exe --watch profiles
echo.
echo Press any key to close this window.
pause >nul
