@echo off
rem Starts hatkeys on the profiles folder, minimised, and then the game.
rem
rem Put your game in GAME below (keep the quotes): its program, or a link
rem such as a Steam game's, which its desktop shortcut's Properties show
rem (set GAME="steam://rungameid/223750"). Then double-click this file, or
rem make a shortcut to it. hatkeys reads every profile in the folder
rem profiles, as the README's shortcut does, and waits for the joystick if
rem it is not plugged in yet. It goes on after the game ends: when you are
rem done, close the hatkeys window on the taskbar (or press Ctrl+C in it).

set GAME="C:\Program Files\My Game\game.exe"
rem The profiles (a folder of them, or one file), in the folder of this file:
set PROFILE=profiles

cd /d "%~dp0"
set "GAME_TARGET="
for %%G in (%GAME%) do set "GAME_TARGET=%%~G"
rem A link (steam://... and the like) is opened as it is; a program must be
rem there, or nothing starts and the window says what to set.
if "%GAME_TARGET%"=="" goto unset
if not "%GAME_TARGET:://=%"=="%GAME_TARGET%" goto start
if exist "%GAME_TARGET%" goto start
:unset
echo This file starts hatkeys and then your game, but its GAME line names no
echo program that is there: %GAME%
echo Open it in Notepad (right-click hatkeys-and-game.bat, Edit; on Windows 11
echo under Show more options) and put your game's program in its GAME line,
echo keeping the quotes:
echo   set GAME="C:\Program Files\My Game\game.exe"
echo or a link, as a Steam game's desktop shortcut has it:
echo   set GAME="steam://rungameid/223750"
echo.
echo Press any key to close this window.
pause >nul
exit /b 1

:start
start "hatkeys" /min hatkeys.exe --wait %PROFILE%
if "%GAME_TARGET:://=%"=="%GAME_TARGET%" goto program
start "" "%GAME_TARGET%"
goto :eof

:program
rem The game starts in its own folder, as its own shortcut would start it
rem (the dot: a folder name must not end in a backslash before a quote).
for %%G in (%GAME%) do start "" /d "%%~dpG." "%%~fG"
