# Sourced by scripts that need a scene made on the spot.
#   write_every_light_scene FILE   two frames that differ in every light, so each frame
#                                  redraws the whole grid: the hardest scene to show

write_every_light_scene() {
  local letters=ABCDEFGHI k p line
  for k in 0 1; do
    line=
    for ((p = 0; p < 820; p++)); do line+=${letters:(p + k) % 9:1}; done
    printf '%s\r\n' "$line"
  done >"$1"
}
