#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing PAKILO need.
# Idempotent and quiet when everything is there; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev lld valgrind
  libgtest-dev libgmock-dev googletest libbenchmark-dev libstb-dev libjpeg62-turbo-dev hyperfine
  qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-xtest0-dev libxcb-randr0-dev libxcb-ewmh-dev libxcb-icccm4-dev
  qt6-qpa-plugins fonts-noto-cjk fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation
  qt6-translations-l10n fonts-wine
  xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils xterm imagemagick wmctrl trayer
  g++-mingw-w64-i686 mingw-w64-i686-dev icoutils
  oneko xpenguins xrestop xtrace xcompmgr
  sway grim foot mutter weston xwayland dbus qt6-wayland libdbus-1-dev libwayland-dev
  libwayland-bin kwin-wayland kwin-style-breeze
  python3 locales
)
with_wine=1
[ "${PAKILO_NO_WINE:-0}" = 1 ] && with_wine=0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$with_wine" = 1 ]; then
  for p in wine wine32:i386 wine64; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
fi

# The Windows build is tested as on a Japanese system (ANSI code page 932), which Wine takes
# from the Japanese locale: generate it once.
ensure_ja_locale() {
  locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'ja_JP.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_ja_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$with_wine" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_ja_locale
