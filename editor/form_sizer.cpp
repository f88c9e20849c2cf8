#include "editor/form_sizer.h"

#include "core/error.h"
#include "platform/outer_bounds.h"
#include "store/registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace nightglow::editor {

namespace {

// Where a form designer kept the names last typed in; read at construction only.
const std::string kDefaultsKey = "Software\\Tamsk\\FormSizer";

// A stored size no larger than the virtual desktop: a window of 32767 × 32767 would cost
// gigabytes of backing store for pixels nobody can see. The position is kept as stored.
QSize LargestWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

} // namespace

TFormSizer::TFormSizer(QWidget* owner) : owner_(owner)
{
    if (owner == nullptr || !owner->isWindow())
        throw Error("Invalid class typecast");
    // Default placement needs nothing here: a Qt window that is neither moved nor resized
    // is placed and sized by the window system.
    registry_ = std::make_unique<store::TRegistry>();

    if (OpenFresh(kDefaultsKey, false)) {
        SetCompanyName(registry_->ReadString("CompanyName"));
        SetApplicationName(registry_->ReadString("ApplicationName"));
    }
    ReadSaveSwitch();
}

TFormSizer::~TFormSizer()
{
    if (saveSettings_ && !loading_) // a form never loaded has no placement of its own
        StorePlacement();
    registry_.reset();
}

void TFormSizer::Loaded()
{
    loading_ = false;

    if (OpenFresh(PlacementKey(), false)) {
        // Each value is applied as soon as it is read: a damaged key keeps what came before.
        platform::SetOuterTop(*owner_, registry_->ReadInteger("Top"));
        platform::SetOuterLeft(*owner_, registry_->ReadInteger("Left"));
        const QSize largest = LargestWindow();
        platform::SetOuterWidth(*owner_, std::min(registry_->ReadInteger("Width"), largest.width()));
        platform::SetOuterHeight(*owner_, std::min(registry_->ReadInteger("Height"), largest.height()));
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
    if (OpenFresh(SizerKey(), true))
        registry_->WriteBool("SaveSettings", value);
}

std::string TFormSizer::SizerKey() const
{
    return "Software\\" + companyName_ + "\\" + applicationName_ + "\\FormSizer";
}

std::string TFormSizer::PlacementKey() const
{
    return SizerKey() + "\\" + owner_->objectName().toStdString();
}

bool TFormSizer::OpenFresh(const std::string& keyPath, bool canCreate)
{
    registry_->CloseKey();
    return registry_->OpenKey(keyPath, canCreate);
}

void TFormSizer::ReadSaveSwitch()
{
    OpenFresh(SizerKey(), false); // without the key no value exists: the switch is on
    saveSettings_ = registry_->ValueExists("SaveSettings") ? registry_->ReadBool("SaveSettings") : true;
}

void TFormSizer::StorePlacement() noexcept
{
    try {
        const QRect bounds = platform::OuterBounds(*owner_);
        if (!OpenFresh(PlacementKey(), true))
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
