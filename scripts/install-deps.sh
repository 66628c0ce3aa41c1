#!/bin/sh
# Installs the Debian packages that a build or a test needs.
#   scripts/install-deps.sh native   compilers, CMake, the native test libraries and libxcb (static too)
#   scripts/install-deps.sh windows  the MinGW-w64 cross compilers for x64 and x86
#   scripts/install-deps.sh wine     Wine for 64-bit and 32-bit programs
#   scripts/install-deps.sh fuzz     clang with libFuzzer and the sanitizer runtimes
#   scripts/install-deps.sh vm       qemu, Debian's kernel, busybox and Xvfb for the tests on a real kernel
#                                    and on a real X server
#   scripts/install-deps.sh package  lintian, systemd-analyze and man for the checks of the Linux package
#   scripts/install-deps.sh winestack  SDL's headers, for the scripted SDL library under Wine's joystick stack
#   scripts/install-deps.sh editor   Chromium, Node.js and npm for the profile editor's tests in a real browser,
#                                    and playwright-core (tests/editor/package-lock.json) into build/npm/
# Several groups may be named at once. Packages already present are skipped, so
# a second run costs a second. Without root it lists what is missing and stops.
set -eu

native_pkgs="g++ cmake make pkgconf libgtest-dev libgmock-dev libbenchmark-dev python3 procps libxcb1-dev libxau-dev libxdmcp-dev"
windows_pkgs="g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686"
wine_pkgs="wine wine64 wine32:i386"
fuzz_pkgs="clang libclang-rt-14-dev"
vm_pkgs="qemu-system-x86 linux-image-amd64 busybox-static cpio xvfb x11-xkb-utils xkb-data"
package_pkgs="lintian systemd man-db groff-base binutils"
winestack_pkgs="libsdl2-dev"
# npm only where no npm is there already: a Node.js that brings its own npm
# conflicts with Debian's package of it.
editor_pkgs="chromium nodejs"
command -v npm >/dev/null 2>&1 || editor_pkgs="$editor_pkgs npm"

[ $# -gt 0 ] || set -- native windows wine

wanted=""
need_i386=no
want_npm_modules=no
for group in "$@"; do
    case "$group" in
        native)  wanted="$wanted $native_pkgs" ;;
        windows) wanted="$wanted $windows_pkgs" ;;
        wine)    wanted="$wanted $wine_pkgs"; need_i386=yes ;;
        fuzz)    wanted="$wanted $fuzz_pkgs" ;;
        vm)      wanted="$wanted $vm_pkgs" ;;
        package) wanted="$wanted $package_pkgs" ;;
        winestack) wanted="$wanted $winestack_pkgs" ;;
        editor)  wanted="$wanted $editor_pkgs"; want_npm_modules=yes ;;
        all)     wanted="$wanted $native_pkgs $windows_pkgs $wine_pkgs $fuzz_pkgs $vm_pkgs $package_pkgs $winestack_pkgs $editor_pkgs"
                 need_i386=yes; want_npm_modules=yes ;;
        *) echo "install-deps: unknown group '$group' (native, windows, wine, fuzz, vm, package, winestack, editor, all)" >&2; exit 2 ;;
    esac
done

# The browser tests' npm modules, exactly as the lock file pins them, in
# build/npm/ (never in the sources); again only when the lock file changed.
install_npm_modules() {
    [ "$want_npm_modules" = yes ] || return 0
    here=$(cd "$(dirname "$0")/.." && pwd)
    dir="$here/build/npm"
    if [ -d "$dir/node_modules" ] && cmp -s "$here/tests/editor/package-lock.json" "$dir/package-lock.json"; then
        return 0
    fi
    echo "install-deps: installing the editor tests' npm modules into build/npm"
    mkdir -p "$dir"
    cp "$here/tests/editor/package.json" "$here/tests/editor/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -z "$missing" ]; then
    install_npm_modules
    exit 0
fi

if [ "$(id -u)" != 0 ]; then
    echo "install-deps: these Debian packages are missing:$missing" >&2
    [ "$need_i386" = no ] || echo "install-deps: wine32:i386 needs 'dpkg --add-architecture i386' first" >&2
    echo "install-deps: install them as root (apt-get install$missing) and run this again" >&2
    exit 1
fi

echo "install-deps: installing$missing"
if [ "$need_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing >/dev/null
install_npm_modules
