#!/bin/sh
# Installs, as root on Debian 12 or 13, every package the build, the program and the tests
# need. Only what is missing is installed, so a second run costs a few seconds. The names carry
# no version: each release brings its own clang (14 on Debian 12, 19 on Debian 13).
set -eu
PKGS="cmake g++ make pkg-config ninja-build
 qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
 qt6-image-formats-plugins libgl-dev libxcb1-dev
 libinih-dev libjpeg62-turbo-dev libgtest-dev libbenchmark-dev clang libclang-rt-dev clang-format clang-tidy
 xvfb openbox trayer xdotool x11-utils x11-xserver-utils imagemagick dbus-x11
 fonts-wqy-microhei python3 desktop-file-utils appstream file dpkg-dev xdg-utils python3-gi
 libxss-dev ffmpeg openssl qt6-translations-l10n playerctl
 xfce4-panel xfwm4 xfconf sway waybar xwayland qt6-wayland grim mutter xsettingsd
 at-spi2-core python3-pyatspi orca
 debootstrap rsync"
# xsettingsd: announces a new scale to the program, as a desktop does, for the scale test.
# at-spi2-core, python3-pyatspi: the session's accessibility bus and what reads it, for the
# screen reader's test; orca: the screen reader the benchmarks listen to.
# debootstrap, rsync: scripts/test-in-debian13.sh makes its Debian 13 chroot and copies the
# checkout into it.
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
fi
# sway refuses to run as root: the desktop tests run their sway session as this user.
id maiduo-desktop >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin maiduo-desktop
# The web players of the desktop tests, from the npm registry (npm itself from Debian where
# the machine has none).
command -v npm >/dev/null 2>&1 || { apt-get update -qq; DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm; }
sh "$(dirname "$0")/setup-players.sh"
