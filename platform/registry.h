#pragma once

#include <cstdint>
#include <string>

namespace nightglow {

// Accessor over the machine-wide settings store, with one open current key at a time.
// Its root is HKEY_LOCAL_MACHINE. Failures raise nightglow::Error.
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
    Impl* impl_; // filled in with the store
};

// NIGHTGLOW_REGISTRY when set, otherwise the build-time default.
std::string RegistryStorePath();

} // namespace nightglow
