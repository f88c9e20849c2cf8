#pragma once

class QWidget;

namespace nightglow::editor {

// The last choices of a dialog that makes frames, kept in the settings store under the
// editor's key: one value for each named line edit (its text), combo box (its item's text),
// spin box and check box of `dialog`, in a subkey `name`. Restoring skips what is missing, out
// of range or no longer offered; a store that cannot be read or written is no error.
void RestoreChoices(QWidget& dialog, const char* name);
void KeepChoices(const QWidget& dialog, const char* name);

} // namespace nightglow::editor
