@echo off
rem Starts hatkeys with its profile, minimised, and then the game.
rem
rem Put your game's program in GAME below (keep the quotes), then
rem double-click this file, or make a shortcut to it. hatkeys waits for the
rem joystick if it is not plugged in yet. When you are done, close the
rem hatkeys window on the taskbar (or press Ctrl+C in it).

set GAME="C:\Program Files\My Game\game.exe"
rem The profile, in the folder of this file:
set PROFILE=profiles\default.ini

cd /d "%~dp0"
start "hatkeys" /min hatkeys.exe --wait %PROFILE%
rem The game starts in its own folder, as its own shortcut would start it
rem (the dot: a folder name must not end in a backslash before a quote).
for %%G in (%GAME%) do start "" /d "%%~dpG." "%%~fG"
