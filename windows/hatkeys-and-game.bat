@echo off
rem Starts hatkeys on the profiles folder, minimised, and then the game.
rem
rem Put your game's program in GAME below (keep the quotes), then
rem double-click this file, or make a shortcut to it. hatkeys reads every
rem profile in the folder profiles, as the README's shortcut does, and waits
rem for the joystick if it is not plugged in yet. When you are done, close
rem the hatkeys window on the taskbar (or press Ctrl+C in it).

set GAME="C:\Program Files\My Game\game.exe"
rem The profiles (a folder of them, or one file), in the folder of this file:
set PROFILE=profiles

cd /d "%~dp0"
start "hatkeys" /min hatkeys.exe --wait %PROFILE%
rem The game starts in its own folder, as its own shortcut would start it
rem (the dot: a folder name must not end in a backslash before a quote).
for %%G in (%GAME%) do start "" /d "%%~dpG." "%%~fG"
