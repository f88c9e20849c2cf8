#pragma once

#include "core/frame_list.h"
#include "render/options.h"

#include <string>

namespace nightglow::render {

// The whole program: reads the options and the scene, writes the output. Returns the exit
// status: 0 done; 1 the scene cannot be read or is empty, or the output cannot be written;
// 2 a bad option or range (with the usage). Messages go to standard error.
int Main(int argc, char** argv);

// Writes frames first … last (1-based, inclusive, within the scene) as `options` ask.
// Throws nightglow::Error when an output cannot be written.
void Render(const Options& options, const FrameList& frames, int first, int last);
// The exports for players and matrices (render/export_run.cpp): FSEQ and one light a pixel.
void RenderExport(const Options& options, const FrameList& frames, int first, int last);

} // namespace nightglow::render
