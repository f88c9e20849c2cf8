#include "editor/form_sizer.h"

#include "core/error.h"
#include "platform/outer_bounds.h"
#include "store/registry.h"

#include <QWidget>

namespace nightglow::editor {

namespace {

// Where a form designer kept the names last typed in; read at construction only.
const std::string kDefaultsKey = "Software\\Tamsk\\FormSizer";

} // namespace

TFormSizer::TFormSizer(QWidget* owner) : owner_(owner)
{
    if (owner == nullptr || !owner->isWindow())
        throw Error("Invalid class typecast");
    // Default placement needs nothing here: a Qt window that is neither moved nor resized
    // is placed and sized by the window system.
    registry_ = std::make_unique<store::TRegistry>();

    keyPath_ = kDefaultsKey;
    registry_->CloseKey();
    if (registry_->OpenKey(keyPath_, false)) {
        SetCompanyName(registry_->ReadString("CompanyName"));
        SetApplicationName(registry_->ReadString("ApplicationName"));
    }
    ReadSaveSwitch();
}

TFormSizer::~TFormSizer()
{
    if (saveSettings_ && ownerForm_ != nullptr)
        StorePlacement();
    registry_.reset();
}

void TFormSizer::Loaded()
{
    loading_ = false;
    ownerForm_ = owner_;

    keyPath_ = PlacementKey();
    registry_->CloseKey();
    if (registry_->OpenKey(keyPath_, false)) {
        // Each value is applied as soon as it is read: a damaged key keeps what came before.
        platform::SetOuterTop(*ownerForm_, registry_->ReadInteger("Top"));
        platform::SetOuterLeft(*ownerForm_, registry_->ReadInteger("Left"));
        platform::SetOuterWidth(*ownerForm_, registry_->ReadInteger("Width"));
        platform::SetOuterHeight(*ownerForm_, registry_->ReadInteger("Height"));
    }
    ReadSaveSwitch();
}

void TFormSizer::SetCompanyName(const std::string& value)
{
    companyName_ = value; // a form designer would also keep it in the defaults key
}

void TFormSizer::SetApplicationName(const std::string& value)
{
    applicationName_ = value;
}

void TFormSizer::SetSaveSettings(bool value)
{
    saveSettings_ = value;
    if (loading_)
        return;
    keyPath_ = SizerKey();
    registry_->CloseKey();
    if (registry_->OpenKey(keyPath_, true))
        registry_->WriteBool("SaveSettings", value);
}

std::string TFormSizer::SizerKey() const
{
    return "Software\\" + companyName_ + "\\" + applicationName_ + "\\FormSizer";
}

std::string TFormSizer::PlacementKey() const
{
    return SizerKey() + "\\" + ownerForm_->objectName().toStdString();
}

void TFormSizer::ReadSaveSwitch()
{
    keyPath_ = SizerKey();
    registry_->CloseKey();
    registry_->OpenKey(keyPath_, false); // without the key no value exists: the switch is on
    saveSettings_ = registry_->ValueExists("SaveSettings") ? registry_->ReadBool("SaveSettings") : true;
}

void TFormSizer::StorePlacement() noexcept
{
    try {
        const QRect bounds = platform::OuterBounds(*ownerForm_);
        keyPath_ = PlacementKey();
        registry_->CloseKey();
        if (!registry_->OpenKey(keyPath_, true))
            return;
        const std::pair<const char*, int> values[] = {
            {"Top", bounds.y()}, {"Left", bounds.x()}, {"Width", bounds.width()}, {"Height", bounds.height()}};
        for (const auto& [name, value] : values) {
            try {
                registry_->WriteInteger(name, value);
            } catch (const Error&) {
                // The program is ending and nobody could act on it: the value keeps its old state.
            }
        }
    } catch (const std::exception&) {
        // Not even the key could be reached; the last placement stays as it was.
    }
}

} // namespace nightglow::editor
