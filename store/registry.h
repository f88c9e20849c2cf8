#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace nightglow::store {

// Accessor over the settings store, with one open current key at a time.
// Its root is HKEY_LOCAL_MACHINE. Failures raise nightglow::Error.
//
// The store file is the one RegistryStorePath() names when the accessor is created.
// Every operation reads it as it is on disk at that moment; nothing is
// cached but the current key's path. Key paths are relative to the current key, or to the
// root when none is open or the path starts with a backslash; empty components are
// ignored. A key opens only when this process may write the store ("full access").
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    void CloseKey();
    bool OpenKey(const std::string& key, bool canCreate);
    bool ValueExists(const std::string& name);
    std::string ReadString(const std::string& name);
    std::int32_t ReadInteger(const std::string& name);
    bool ReadBool(const std::string& name);
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteBool(const std::string& name, bool value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// NIGHTGLOW_REGISTRY when set and not empty; otherwise the user's own store,
// $XDG_CONFIG_HOME/nightglow/registry.reg, with ~/.config when that variable is unset,
// empty or not absolute.
std::string RegistryStorePath();

} // namespace nightglow::store
