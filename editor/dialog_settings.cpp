/*
 * Saves a dialog's widget values to the settings store and puts them back. Both directions go
 * through WithKey, which opens the dialog's subkey and swallows the store's errors, and both find
 * the widgets by type among all the dialog's descendants. A widget's object name is its value's
 * name, so names must be unique within a dialog, and renaming a widget forgets its stored choice.
 */
#include "editor/dialog_settings.h"

#include "core/error.h"
#include "editor/view_settings.h"
#include "store/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>

namespace nightglow::editor {

namespace {

// Runs `use` on the dialog's key, opened (and made when `create`); nothing when it cannot be.
void WithKey(const char* name, bool create, const std::function<void(store::TRegistry&)>& use)
{
    try {
        store::TRegistry registry;
        if (registry.OpenKey(std::string(view_settings::kKey) + "\\" + name, create))
            use(registry);
    } catch (const Error&) {
        // Conveniences only: the dialog opens with its defaults, or forgets this time's choices.
    }
}

std::string NameOf(const QObject& widget)
{
    return widget.objectName().toStdString();
}

} // namespace

void RestoreChoices(QWidget& dialog, const char* name)
{
    WithKey(name, false, [&dialog](store::TRegistry& registry) {
        // Each value read on its own: one of another type leaves the others restored.
        const auto read = [&registry](const QObject& widget, const std::function<void(const std::string&)>& apply) {
            // A widget without a name has no value to look for. The catch sits inside the loop's
            // step, so the next widget is still read.
            try {
                if (!widget.objectName().isEmpty() && registry.ValueExists(NameOf(widget)))
                    apply(NameOf(widget));
            } catch (const Error&) {
            }
        };
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            // A spin box holds a line edit of its own, which findChildren also returns. It is left
            // out here because the spin box is restored as a number below.
            if (qobject_cast<QAbstractSpinBox*>(edit->parent()) == nullptr)
                read(*edit, [&](const std::string& value) {
                    edit->setText(QString::fromStdString(registry.ReadString(value)));
                });
        }
        for (QComboBox* box : dialog.findChildren<QComboBox*>())
            read(*box, [&](const std::string& value) {
                // The text is looked up rather than an index, so a choice survives items being
                // added or moved; -1 means the item is gone and the box keeps its default.
                const int found = box->findText(QString::fromStdString(registry.ReadString(value)));
                if (found >= 0)
                    box->setCurrentIndex(found);
            });
        for (QSpinBox* box : dialog.findChildren<QSpinBox*>())
            read(*box, [&](const std::string& value) {
                const int stored = registry.ReadInteger(value);
                // Tested here because setValue would pull a value outside the range to the nearest
                // limit instead of leaving the default.
                if (stored >= box->minimum() && stored <= box->maximum())
                    box->setValue(stored);
            });
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            read(*box, [&](const std::string& value) { box->setChecked(registry.ReadInteger(value) != 0); });
    });
}

void KeepChoices(const QWidget& dialog, const char* name)
{
    // The writes share the one catch in WithKey: an error ends the remaining ones, and those
    // already made stay.
    WithKey(name, true, [&dialog](store::TRegistry& registry) {
        // Must leave out the same line edits as RestoreChoices does.
        for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (!edit->objectName().isEmpty() && qobject_cast<QAbstractSpinBox*>(edit->parent()) == nullptr)
                registry.WriteString(NameOf(*edit), edit->text().toStdString());
        for (const QComboBox* box : dialog.findChildren<QComboBox*>())
            if (!box->objectName().isEmpty())
                registry.WriteString(NameOf(*box), box->currentText().toStdString());
        for (const QSpinBox* box : dialog.findChildren<QSpinBox*>())
            if (!box->objectName().isEmpty())
                registry.WriteInteger(NameOf(*box), box->value());
        for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (!box->objectName().isEmpty())
                registry.WriteInteger(NameOf(*box), box->isChecked() ? 1 : 0);
    });
}

} // namespace nightglow::editor
