#!/usr/bin/env bash
# cmake --install of the build into a throw-away prefix, under umask 000, then the checks of an
# installed tree.
# Usage: install_test.sh BUILD_DIR CHECK_ICONS
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Under the loosest umask an installer may have: the installed modes must not follow it.
(umask 000 && cmake --install "$1" --prefix "$prefix") >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
rm -f "$prefix.log"
bash "$(dirname "$0")/check_tree.sh" "$prefix" "$2"
