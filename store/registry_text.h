#pragma once

// The settings store's contents and its text form, the syntax of registry export files.
// Nothing here touches the file system.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nightglow::store {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// A REG_DWORD's data: four bytes, least significant first. Unpacking takes up to four
// bytes; a shorter value fills the low bytes, as a read into a zeroed buffer would.
std::string PackDword(std::uint32_t n);
std::uint32_t UnpackDword(std::string_view bytes);

// Key and value names compare without regard to ASCII letter case; other bytes
// (UTF-8 sequences) must match exactly.
bool SameName(std::string_view a, std::string_view b);

// Whether a name or text can appear between quotes in the file: valid UTF-8 and no
// control character but tab, since the syntax has no escape for line breaks.
bool Quotable(std::string_view text);

// The components of a key path; empty components (doubled or edge backslashes) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);
std::string JoinKeyPath(const std::vector<std::string>& components);

struct Value {
    std::string name; // "" is the key's default value, written as @
    std::uint32_t type = 0;
    std::string data; // raw bytes; a REG_SZ written as text ends in one NUL, as on Windows

    bool operator==(const Value&) const = default;
};

struct Key {
    std::string path; // below HKEY_LOCAL_MACHINE, components joined by '\'; "" is the root
    std::vector<Value> values;

    const Value* Find(std::string_view name) const;
    // Replaces a value of that name whatever its type, keeping its place and the case its
    // name was first written with; otherwise appends.
    void Set(Value value);

    bool operator==(const Key&) const = default;
};

// Keys in file order. A key exists when it has a section or when any key below it has
// one: parents are implied by their children's paths, as sections are never required
// for them.
struct Store {
    std::vector<Key> keys;

    const Key* FindSection(std::string_view path) const;
    bool KeyExists(std::string_view path) const;
    // The key's section, added at the end when missing. A new section takes the spelling
    // of the components that already exist, so "Software\X" under "SOFTWARE" stays
    // "SOFTWARE\X".
    Key& Section(std::string_view path);

    bool operator==(const Store&) const = default;
};

struct ParseError {
    int line = 0; // 1-based
    std::string reason;
};

std::variant<Store, ParseError> ParseStore(std::string_view text);
std::string FormatStore(const Store& store);

} // namespace nightglow::store
