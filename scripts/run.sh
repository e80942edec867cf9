#!/usr/bin/env bash
# Installs what Orlatch needs, builds its programs and starts the app.
#
# Run as a normal user, only the package install asks for sudo. Run through sudo, the
# packages are installed as root, and the app is built and started as the user who
# called sudo: the user's sound server, session bus, keyring and tray are theirs, not
# root's. Run as root with no sudo behind it (a fresh machine, CI), it all runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

user=${SUDO_USER:-}
if [ "$(id -u)" -ne 0 ] || [ -z "$user" ] || [ "$user" = root ]; then
    bash scripts/build.sh orlatch orlatch-mcp
    bash scripts/install-icon.sh "${ORLATCH_BUILD_DIR:-build}"
    exec "${ORLATCH_BUILD_DIR:-build}/bin/orlatch" "$@"
fi

uid=$(id -u "$user")
build=${ORLATCH_BUILD_DIR:-build}
# A build folder an earlier run made as root is taken over by the user.
if [ -e "$build" ] && [ "$(stat -c %u "$build")" != "$uid" ]; then
    chown -R "$user": "$build"
fi
# sudo cleared the desktop session's variables; the user's own are found again where
# systemd-logind puts them.
runtime=/run/user/$uid
session=(HOME="$(getent passwd "$user" | cut -d: -f6)" USER="$user" LOGNAME="$user"
         DISPLAY="${DISPLAY:-:0}" XDG_RUNTIME_DIR="$runtime"
         DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
for v in WAYLAND_DISPLAY XAUTHORITY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP LANG LANGUAGE ORLATCH_BUILD_DIR CCACHE_DIR; do
    if [ -n "${!v:-}" ]; then
        session+=("$v=${!v}")
    fi
done
sudo -u "$user" env "${session[@]}" bash scripts/build.sh orlatch orlatch-mcp
sudo -u "$user" env "${session[@]}" bash scripts/install-icon.sh "$build"
exec sudo -u "$user" env "${session[@]}" "$build/bin/orlatch" "$@"
