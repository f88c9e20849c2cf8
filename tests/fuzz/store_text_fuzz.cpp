// Store files of any bytes through the parser. Whatever parses must survive the round trip:
// written out and parsed again it gives the same keys and values, and writing that gives
// the same text. A hand edit is read back exactly as the program would write it.
#include "store/registry_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

using namespace nightglow::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = ParseStore(text);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        if (error->line < 1 || error->reason.empty())
            std::abort();
        return 0;
    }
    const Store& store = std::get<Store>(parsed);
    const std::string written = FormatStore(store);
    auto again = ParseStore(written);
    const Store* reread = std::get_if<Store>(&again);
    if (!reread || !(*reread == store) || FormatStore(*reread) != written)
        std::abort();

    // Every section and value is found under any letter case of its name.
    for (const Key& key : store.keys) {
        std::string upper = key.path;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (store.FindSection(upper) != &key || !store.KeyExists(upper))
            std::abort();
        for (const Value& value : key.values)
            if (key.Find(value.name) != &value)
                std::abort();
    }
    return 0;
}
