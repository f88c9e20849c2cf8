#pragma once

namespace nightglow::compose {

// The whole program: parses the command line, makes the scene, writes it; gives the exit status.
int Main(int argc, char** argv);

} // namespace nightglow::compose
