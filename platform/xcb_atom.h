#pragma once

#include <xcb/xcb.h>

namespace nightglow::platform {

// The atom of NAME, made when the server does not know it yet; XCB_ATOM_NONE on error.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name);

} // namespace nightglow::platform
