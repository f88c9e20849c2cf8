#!/usr/bin/env bash
# Checks an installed tree as a desktop meets it, with the real tools: the files in place,
# modes that do not follow the installer's umask, desktop entries and AppStream data valid, *.ngq known as a Nightglow scene, the icons the
# program's own, the manual pages free of warnings, the installed editor answering --version.
# Usage: check_tree.sh PREFIX CHECK_ICONS
set -euo pipefail

prefix=$(cd "$1" && pwd)
check_icons=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Runs a checker that must succeed and print nothing.
quiet() {
  local what=$1 out
  shift
  if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
    fail "$what: $out"
  fi
}

share=$prefix/share
for f in bin/nightglow-editor bin/nightglow-saver bin/nightglow-render bin/nightglow-compose bin/nightglow-send \
  share/applications/nightglow-editor.desktop share/applications/nightglow-saver-settings.desktop \
  share/applications/nightglow-saver-fullscreen.desktop \
  share/mime/packages/nightglow.xml share/metainfo/org.nightglow.editor.metainfo.xml \
  share/man/man1/nightglow-editor.1.gz share/man/man1/nightglow-render.1.gz share/man/man1/nightglow-compose.1.gz \
  share/man/man1/nightglow-send.1.gz \
  share/man/man6/nightglow-saver.6.gz \
  share/xscreensaver/config/nightglow.xml share/nightglow/examples/banner.ngq \
  share/doc/nightglow/readme.txt share/doc/nightglow/copyright share/doc/nightglow/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done

# Modes as Debian ships them, whatever umask the tree was installed under: nothing but links
# writable by group or others.
loose=$(find "$prefix" -mindepth 1 ! -type l -perm /022 -printf '%M %P\n')
[ -z "$loose" ] || fail "writable by group or others: $loose"

for entry in "$share"/applications/*.desktop; do
  quiet "desktop-file-validate $(basename "$entry")" desktop-file-validate "$entry"
done
grep -qx 'Exec=nightglow-editor %f' "$share/applications/nightglow-editor.desktop" || fail "the editor's Exec"
grep -qx 'MimeType=application/x-nightglow-scene;' "$share/applications/nightglow-editor.desktop" ||
  fail "the editor's MimeType"
grep -qx 'Exec=nightglow-saver /c' "$share/applications/nightglow-saver-settings.desktop" || fail "the saver's Exec"
fullscreen=$share/applications/nightglow-saver-fullscreen.desktop
grep -qx 'Exec=nightglow-saver --fullscreen --file %f' "$fullscreen" || fail "the full-screen player's Exec"
grep -qx 'Name=Play Full Screen' "$fullscreen" || fail "the full-screen player's Name"
# A scene's Open With menu lists what the desktop database lists for its type.
update-desktop-database "$share/applications"
offered=$(sed -n 's/^application\/x-nightglow-scene=//p' "$share/applications/mimeinfo.cache")
[[ ";$offered" == *";nightglow-editor.desktop;"* && ";$offered" == *";nightglow-saver-fullscreen.desktop;"* ]] ||
  fail "a scene's Open With offers '$offered'"
rm "$share/applications/mimeinfo.cache"

# The file type as a file manager sees it: the shared MIME database built from the prefix.
XDG_DATA_HOME=$share XDG_DATA_DIRS=$share update-mime-database "$share/mime"
printf 'ABCDEFGHI\r\n' >"$scratch/x.ngq"
type=$(cd "$scratch" && XDG_DATA_HOME=$share XDG_DATA_DIRS=$share xdg-mime query filetype x.ngq)
[ "$type" = application/x-nightglow-scene ] || fail "x.ngq is $type"
# The text/plain parent: editors that take text offer to open a scene too.
parent=$(XDG_DATA_HOME=$share XDG_DATA_DIRS=$share perl -MFile::MimeInfo -e \
  'print join(",", File::MimeInfo::mimetype_isa("application/x-nightglow-scene"))')
[[ ,$parent, == *,text/plain,* ]] || fail "the scene type's parents are '$parent'"
comment=$(XDG_DATA_HOME=$share XDG_DATA_DIRS=$share perl -MFile::MimeInfo -e \
  'print File::MimeInfo::describe("application/x-nightglow-scene")')
[ "$comment" = "Nightglow scene" ] || fail "the scene type is described as '$comment'"

"$check_icons" "$prefix" "$scratch" || fail "icons"

for page in "$share"/man/man1/nightglow-*.1.gz "$share"/man/man6/nightglow-saver.6.gz; do
  # man writes groff's warnings to standard error; the page itself goes nowhere.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man $page failed"
  [ -z "$warnings" ] || fail "man $(basename "$page"): $warnings"
done

# The file alone, then with the desktop entry its launchable names.
for validate in "validate --no-net $share/metainfo/org.nightglow.editor.metainfo.xml" "validate-tree --no-net $prefix"; do
  # shellcheck disable=SC2086 # the words of the command
  out=$(appstreamcli $validate 2>&1) || fail "appstreamcli $validate: $out"
  if grep -Eq '^[EW]:' <<<"$out"; then fail "appstreamcli $validate: $out"; fi
done

# XScreenSaver finds hacks in libexec/xscreensaver: the link must reach the installed saver.
[ "$(readlink -f "$prefix/libexec/xscreensaver/nightglow")" = "$(readlink -f "$prefix/bin/nightglow-saver")" ] ||
  fail "libexec/xscreensaver/nightglow does not lead to the saver"

version=$("$prefix/bin/nightglow-editor" --version) || fail "the installed editor's --version"
[ "$version" = "nightglow-editor 1.1" ] || fail "the installed editor says '$version'"

# The composer finds the packaged fonts and needs no display.
if (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM && "$prefix/bin/nightglow-compose" text 'Hi Ж' -o "$scratch/hi.ngq"); then
  [ "$(head -c 820 "$scratch/hi.ngq" | tr -d 'A-I' | wc -c)" -eq 0 ] || fail "the installed composer's banner"
else
  fail "the installed composer cannot make a banner"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed in $prefix" >&2
  exit 1
fi
echo "installed tree $prefix: all checks passed"
