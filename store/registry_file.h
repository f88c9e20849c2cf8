#pragma once

// The store file on disk: who may use it, reading it, and changing it safely while other
// processes do the same.

#include <functional>
#include <optional>
#include <string>

#include "store/registry_text.h"

namespace nightglow::store {

// Whether this process may replace the store: its folder must be writable (replacing goes
// through a temporary file there) and the file, if it exists, writable too. A folder that
// does not exist yet counts as writable when the nearest folder above it that exists is.
// Relies on access(2), which also refuses root on read-only mounts and immutable files.
bool StoreWritable(const std::string& path);

// The store as it is on disk now; a missing file is an empty store. Nothing when the
// file cannot be read or parsed, is not a regular file or is larger than 64 MB; the
// reason goes to stderr once per process.
std::optional<Store> ReadStore(const std::string& path);

// Read-modify-write under an exclusive lock on "<path>.lock": `change` edits the store as
// it is on disk now and returns false to abandon. The new text replaces the file
// atomically, keeping its permission bits. A first write makes the missing folders (0700),
// the store and its lock (0600). False when nothing was written: abandoned, unreadable or
// unparseable store, the lock not had within about 2 s, or a failed write.
bool UpdateStore(const std::string& path, const std::function<bool(Store&)>& change);

} // namespace nightglow::store
