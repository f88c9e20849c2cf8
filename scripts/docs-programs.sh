# shellcheck shell=bash
# Sourced by the scripts that make the README's pictures: $build (the first argument, default
# build), $compose and $render, built there when they are missing. Run from the checkout's top.
build=${1:-build}
compose="$build/compose/nightglow-compose"
render="$build/render/nightglow-render"
if [ ! -x "$compose" ] || [ ! -x "$render" ]; then
  cmake --build "$build" --target nightglow-compose nightglow-render
fi
