# Sourced by scripts and tests that prepare a settings store by hand, in the form the store
# writes it (tests/support/store_text.h writes the same from C++).
#   write_saver_settings STORE SCENE SPEED   a store at STORE holding the screen saver's two
#                                            settings

write_saver_settings() {
  local scene=${2//\\/\\\\}
  scene=${scene//\"/\\\"}
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n"ScreenSaverFile"="%s"\n"ScreenSaverSpeed"=dword:%08x\n' \
    "$scene" "$(($3 & 0xffffffff))" >"$1"
}
