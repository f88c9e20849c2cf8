// The registry accessor over a store file of any bytes. A store that does not parse opens
// no key and is never written. One that parses shows every key and value it holds, reads
// give a value or one of the three errors, and a write changes exactly that one value.
#include "core/error.h"
#include "store/registry.h"
#include "store/registry_text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include <unistd.h>

namespace {

using namespace nightglow;
using namespace nightglow::store;

// One store file for the whole run, on tmpfs where there is one: every write flushes it.
const std::string& StorePath()
{
    static const std::string path = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = (base / "nightglow-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const std::string store = pattern + "/registry.reg";
        ::setenv("NIGHTGLOW_REGISTRY", store.c_str(), 1);
        return store;
    }();
    return path;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A read's result may be a value or one of the errors its name allows, nothing else.
template <typename Read>
void ReadOrKnownError(Read read, const std::string& name)
{
    try {
        read();
    } catch (const Error& e) {
        // what() ends at a NUL that a hand-edited name may hold.
        const auto is = [&](const std::string& message) { return message.c_str() == std::string_view(e.what()); };
        if (!is("Invalid data type for '" + name + "'") && !is("Failed to get data for '" + name + "'"))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = StorePath();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    auto parsed = ParseStore(text);
    TRegistry reg;
    if (std::holds_alternative<ParseError>(parsed)) {
        if (reg.OpenKey("", false) || reg.OpenKey("SOFTWARE\\New", true) || FileText(path) != text)
            std::abort();
        return 0;
    }

    Store expected = std::get<Store>(parsed);
    const Key* last = nullptr;
    for (const Key& key : expected.keys) {
        if (!reg.OpenKey("\\" + key.path, false))
            std::abort();
        for (const Value& value : key.values) {
            if (!reg.ValueExists(value.name))
                std::abort();
            ReadOrKnownError([&] { return reg.ReadString(value.name); }, value.name);
            ReadOrKnownError([&] { return reg.ReadInteger(value.name); }, value.name);
        }
        last = &key;
    }
    if (!last)
        return 0;

    // A write into the last key opened changes that one value and nothing else.
    constexpr std::int32_t kWritten = -123456;
    reg.WriteInteger("FuzzWritten", kWritten);
    if (reg.ReadInteger("FuzzWritten") != kWritten)
        std::abort();
    expected.Section(last->path).Set(Value{"FuzzWritten", kRegDword, PackDword(static_cast<std::uint32_t>(kWritten))});
    auto after = ParseStore(FileText(path));
    const Store* stored = std::get_if<Store>(&after);
    if (!stored || !(*stored == expected))
        std::abort();
    return 0;
}
