# Sourced by scripts and tests that prepare a settings store by hand, in the form the store
# writes it (tests/support/store_text.h writes the same from C++).
#   write_saver_settings STORE SCENE SPEED   a store at STORE holding the screen saver's two
#                                            settings
#   write_dwords STORE KEY NAME VALUE...     a store at STORE holding DWORD values under KEY

write_saver_settings() {
  local scene=${2//\\/\\\\}
  scene=${scene//\"/\\\"}
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n"ScreenSaverFile"="%s"\n"ScreenSaverSpeed"=dword:%08x\n' \
    "$scene" "$(($3 & 0xffffffff))" >"$1"
}

write_dwords() {
  local store=$1 key=$2
  shift 2
  {
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\%s]\n' "$key"
    while (($# >= 2)); do
      printf '"%s"=dword:%08x\n' "$1" "$(($2 & 0xffffffff))"
      shift 2
    done
  } >"$store"
}
