#pragma once

// The store file on disk: who may use it, reading it, and changing it safely while other
// processes do the same.

#include <functional>
#include <optional>
#include <string>

#include "store/registry_text.h"

namespace nightglow::store {

// Whether this process may replace the store: its folder must exist and be writable
// (replacing goes through a temporary file there) and the file, if it exists, writable
// too. Relies on access(2), which also refuses root on read-only mounts and immutable
// files. The folder is never created.
bool StoreWritable(const std::string& path);

// The store as it is on disk now; a missing file is an empty store. Nothing when the
// file cannot be read or parsed; the reason goes to stderr once per process.
std::optional<Store> LoadStore(const std::string& path);

// Read-modify-write under an exclusive lock on "<path>.lock": `change` edits the store as
// it is on disk now and returns false to abandon. The new text replaces the file
// atomically, keeping its permission bits (0644 for a new file). False when nothing was
// written: abandoned, unreadable or unparseable store, or a failed write.
bool UpdateStore(const std::string& path, const std::function<bool(Store&)>& change);

} // namespace nightglow::store
