#!/usr/bin/env bash
# The Debian package: its name and control fields, its file list, lintian, and the checks of
# an installed tree on the package unpacked into a throw-away folder (never into /).
# Usage: package_test.sh PACKAGE.deb CHECK_ICONS
set -euo pipefail

deb=$1
check_icons=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ $(basename "$deb") =~ ^nightglow_[0-9][0-9.]*_$(dpkg --print-architecture)\.deb$ ]] ||
  fail "package named $(basename "$deb")"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = nightglow ] || fail "Package: $(field Package)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[[ $(field Depends) == *libqt6widgets6* ]] || fail "Depends, from dpkg-shlibdeps: $(field Depends)"
[[ $(field Depends) == *libicu* ]] || fail "Depends, ICU for right-to-left banners: $(field Depends)"
[[ $(field Depends) == *fonts-spleen* && $(field Depends) == *unifont* ]] || fail "Depends, the fonts: $(field Depends)"
[[ $(field Recommends) == *qt6-wayland* ]] || fail "Recommends, the Wayland plugin: $(field Recommends)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

# Everything below /usr, where Debian's packages keep programs and their data; nothing for
# building against Nightglow.
# Field 6 is the path; a link's target follows it.
files=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
stray=$(grep -Ev '^\./usr/(bin|libexec|share)/|^\./(usr/)?$' <<<"$files" || true)
[ -z "$stray" ] || fail "files outside /usr/bin, /usr/libexec and /usr/share: $stray"
grep -Eq '\.(a|h|cmake)$' <<<"$files" && fail "development files packaged: $(grep -E '\.(a|h|cmake)$' <<<"$files")"

# The modes as packed (the unpacked tree's are checked below too): whatever the builder's
# umask, nothing but links writable by group or others.
loose=$(dpkg-deb --contents "$deb" |
  awk '$1 !~ /^l/ && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w") { print $1, $6 }')
[ -z "$loose" ] || fail "writable by group or others: $loose"

# Errors fail, and so do modes lintian finds unusual; the tags kept are printed for the log.
status=0
tags=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$tags" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
if grep -qE 'non-standard-(dir|file)-perm' <<<"$tags"; then fail "lintian reports unusual modes"; fi

dpkg -x "$deb" "$tree"
bash "$(dirname "$0")/check_tree.sh" "$tree/usr" "$check_icons"
echo "package $(basename "$deb"): all checks passed"
