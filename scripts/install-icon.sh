#!/usr/bin/env bash
# Puts the app's icon, as the build drew it, into the user's hicolor theme
# (~/.local/share/icons/hicolor), where the desktop, the autostart entry and the
# desktop file find "orlatch". Changes nothing when it is there already.
set -euo pipefail
build=${1:-${ORLATCH_BUILD_DIR:-build}}
theme="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
for icon in "$build"/share/icons/hicolor/*/apps/orlatch.*; do
    [ -e "$icon" ] || continue  # a build that drew no icon
    size=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$theme/$size/apps"
    cmp -s "$icon" "$theme/$size/apps/$(basename "$icon")" || cp "$icon" "$theme/$size/apps/"
done
# The theme's cache, where the desktop keeps one, learns of the new files.
if command -v gtk-update-icon-cache >/dev/null && [ -f "$theme/index.theme" ]; then
    gtk-update-icon-cache -q -t "$theme" || true
fi
