#pragma once

#include <memory>
#include <string>

class QWidget;

namespace nightglow::store {
class TRegistry;
}

namespace nightglow::editor {

// Keeps a form window's outer bounds in the settings store from one run to the next: the
// form creates it with its layout, calls Loaded once the layout is built, and destroys it
// with itself. Placement key: Software\<CompanyName>\<ApplicationName>\FormSizer\<form's
// objectName> with Top, Left, Width, Height; the key above it holds the SaveSettings switch.
class TFormSizer {
public:
    // Fails with "Invalid class typecast" when the owner is not a window, and with the
    // store's read errors.
    explicit TFormSizer(QWidget* owner);
    ~TFormSizer(); // stores the placement when SaveSettings is on; never fails
    TFormSizer(const TFormSizer&) = delete;
    TFormSizer& operator=(const TFormSizer&) = delete;

    // Ends loading and restores the stored placement. A damaged placement key fails with
    // the store's read error after the values before it were applied.
    void Loaded();

    const std::string& CompanyName() const { return companyName_; }
    void SetCompanyName(const std::string& value);
    const std::string& ApplicationName() const { return applicationName_; }
    void SetApplicationName(const std::string& value);
    bool SaveSettings() const { return saveSettings_; }
    // Outside loading also stores the switch, for every later run.
    void SetSaveSettings(bool value);

private:
    std::string SizerKey() const;
    std::string PlacementKey() const;
    // Opens a key from the root: every use of the store starts from a closed accessor.
    bool OpenFresh(const std::string& keyPath, bool canCreate);
    void ReadSaveSwitch();
    void StorePlacement() noexcept;

    QWidget* owner_;
    bool loading_ = true; // the owner's layout is still being built; Loaded ends it

    std::string companyName_;
    std::string applicationName_;
    std::unique_ptr<store::TRegistry> registry_;
    bool saveSettings_ = true;
};

} // namespace nightglow::editor
