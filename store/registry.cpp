/*
 * Every operation here works on the store file itself; between calls an object keeps just the
 * file's path and the open key's path. The typed readers fetch a value through Impl::Find, which
 * reads the file again each time, then check its size and type. The typed writers pack their data
 * and hand it to Impl::Write, which changes the file through UpdateStore. OpenKey has to succeed
 * first: with no key open, lookups find nothing and writes throw.
 */
#include "store/registry.h"

#include <cstdlib>
#include <optional>

#include "core/error.h"
#include "core/user_folders.h"
#include "store/registry_file.h"
#include "store/registry_text.h"

namespace nightglow::store {

struct TRegistry::Impl {
    std::string storePath = RegistryStorePath();
    std::optional<std::string> current; // path of the open key, "" for the root

    // The current key's value as on disk now. A current key that someone else removed
    // meanwhile holds no values.
    std::optional<Value> Find(const std::string& name) const
    {
        // No open key is not the same as the root being open, which is an empty path.
        if (!current)
            return std::nullopt;
        auto store = ReadStore(storePath);
        if (!store)
            return std::nullopt;
        const Key* key = store->FindSection(*current);
        const Value* value = key ? key->Find(name) : nullptr;
        if (!value)
            return std::nullopt;
        // Returned as a copy, since the pointer leads into the local store, which ends with this
        // call.
        return *value;
    }

    // Writes into a current key that someone else removed meanwhile fail instead of
    // bringing the key back: its removal was deliberate, and Windows refuses too.
    void Write(const std::string& name, std::uint32_t type, std::string data) const
    {
        // The tests run left to right, so without an open key or with an unquotable name
        // UpdateStore is not called at all.
        bool ok = current && Quotable(name) && UpdateStore(storePath, [&](Store& store) {
                      if (!store.KeyExists(*current))
                          return false;
                      store.Section(*current).Set(Value{name, type, std::move(data)});
                      return true;
                  });
        if (!ok)
            throw Error("Failed to set data for '" + name + "'");
    }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}

TRegistry::~TRegistry() = default;

void TRegistry::CloseKey()
{
    impl_->current.reset();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    // With "A\B" open, "C" leads to "A\B\C", while "\C" leads to "C".
    std::vector<std::string> path;
    if (impl_->current && !key.starts_with('\\'))
        path = SplitKeyPath(*impl_->current);
    for (auto& part : SplitKeyPath(key))
        path.push_back(std::move(part));
    const std::string target = JoinKeyPath(path);

    if (!StoreWritable(impl_->storePath))
        return false;
    auto store = ReadStore(impl_->storePath);
    if (!store)
        return false;
    if (!store->KeyExists(target)) {
        // A name the file cannot hold (a line break, broken UTF-8) cannot be created.
        for (const auto& part : path)
            if (!Quotable(part))
                return false;
        // The key is looked up again inside the update, because it may have appeared since the
        // read above.
        bool created = canCreate && UpdateStore(impl_->storePath, [&](Store& s) {
                           if (!s.KeyExists(target))
                               s.Section(target);
                           return true;
                       });
        if (!created)
            return false;
    }
    // Reached only on success, so a failed open leaves the previous key current.
    impl_->current = target;
    return true;
}

bool TRegistry::ValueExists(const std::string& name)
{
    return impl_->Find(name).has_value();
}

std::string TRegistry::ReadString(const std::string& name)
{
    // A missing value and one without data both give "", before the type is looked at.
    auto value = impl_->Find(name);
    if (!value || value->data.empty())
        return "";
    if (value->type != kRegSz && value->type != kRegExpandSz)
        throw Error("Invalid data type for '" + name + "'");
    return value->data.substr(0, value->data.find('\0'));
}

std::int32_t TRegistry::ReadInteger(const std::string& name)
{
    // Unlike ReadString, a missing value throws here. Size is tested before type, so a five-byte
    // string reports failed data, not a wrong type.
    auto value = impl_->Find(name);
    if (!value || value->data.size() > 4)
        throw Error("Failed to get data for '" + name + "'");
    if (value->type != kRegDword)
        throw Error("Invalid data type for '" + name + "'");
    return static_cast<std::int32_t>(UnpackDword(value->data));
}

bool TRegistry::ReadBool(const std::string& name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    // The terminating NUL is stored too; ReadString cuts the text at the first one.
    impl_->Write(name, kRegSz, value + '\0');
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value)
{
    // -1 is packed as 0xFFFFFFFF, and the cast in ReadInteger turns it back.
    impl_->Write(name, kRegDword, PackDword(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteBool(const std::string& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

std::string RegistryStorePath()
{
    const char* chosen = std::getenv("NIGHTGLOW_REGISTRY");
    if (chosen && *chosen)
        return chosen;
    return XdgBaseFolder(XdgBase::Config) + "/nightglow/registry.reg";
}

} // namespace nightglow::store
