#pragma once

#include "live/e131.h"
#include "live/target.h"

namespace nightglow::live {

// The E1.31 source this user sends as: a CID (a version 4 UUID, made on first use) and a name,
// kept in the settings store under Software\Quorvane\Nightglow\Live Output as "CID" (32 hex
// digits) and "SourceName", so receivers see one source across runs and programs. Without a
// store to keep them in, a fresh CID for this run and the default name.
e131::Source UserSource();

// The user's source when the protocol is E1.31, the only one that names its sender; an empty one
// otherwise, and the store is left alone.
e131::Source SourceFor(Protocol protocol);

} // namespace nightglow::live
