# Sourced by end-to-end tests that check what a screenshot shows.
#   lights_at X Y WIDTH HEIGHT   prints "x,y r,g,b" for the centre of every light of the test
#                                scene (cell p lit with letter p mod 9) drawn into that rectangle
#   check_pixels IMAGE EXPECTED  true when every "x,y r,g,b" line of EXPECTED holds in IMAGE
#                                ("r,g,b|r,g,b" allows either); prints the pixels that differ

# The lamp colours of the letters A to I.
lamp_rgb=(0,0,0 255,255,255 255,255,0 255,0,0 0,0,255 0,128,0 128,0,0 128,0,128 255,0,255)

# The lights' 491 × 239 pixels scaled into the rectangle; the centre of the light of column c is
# 5 + 12c pixels into it before scaling.
lights_at() {
  local p
  for ((p = 0; p < 820; p++)); do
    echo "$(($1 + (5 + 12 * (p / 20)) * $3 / 491)),$(($2 + (5 + 12 * (p % 20)) * $4 / 239)) ${lamp_rgb[p % 9]}"
  done
}

check_pixels() {
  convert "$1" -depth 8 txt:- |
    awk -v expected="$2" '
      BEGIN { while ((getline l < expected) > 0) { split(l, f, " "); want[f[1]] = f[2]; n++ } }
      /^[0-9]/ {
        at = $1; sub(":", "", at)
        if (at in want) {
          got = $2; gsub(/[()]/, "", got); split(got, c, ",")
          got = c[1] "," c[2] "," c[3]
          if (index("|" want[at] "|", "|" got "|") == 0) { printf "pixel %s is %s, expected %s\n", at, got, want[at]; bad++ }
          seen++
        }
      }
      END { if (seen != n) { printf "checked %d of %d points\n", seen, n; exit 1 } exit bad > 0 }'
}
