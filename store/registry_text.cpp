#include "store/registry_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace nightglow::store {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";
// Hex lists wrap before this column, as export files do, so hand editing stays practical.
constexpr std::size_t kWrapColumn = 77;

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to `maxDigits` hex digits, the whole of `text`.
std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        n = n * 16 + static_cast<std::uint32_t>(d);
    }
    return n;
}

// A quoted string at the start of `s`; on success `s` is left just after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s, std::string& reason)
{
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
                out += s[++i];
                continue;
            }
            // Usually a Windows path typed with single backslashes: refuse rather than guess.
            reason = "backslash must be written as \\\\ in quoted text";
            return std::nullopt;
        }
        out += c;
    }
    reason = "missing closing quote";
    return std::nullopt;
}

std::optional<std::string> ParseHexList(std::string_view list)
{
    std::string bytes;
    list = Trim(list);
    if (list.empty())
        return bytes;
    while (true) {
        std::size_t comma = list.find(',');
        auto byte = ParseHex(Trim(list.substr(0, comma)), 2);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
        if (comma == std::string_view::npos)
            return bytes;
        list.remove_prefix(comma + 1);
        if (Trim(list).empty())
            return bytes; // a trailing comma is harmless
    }
}

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

void AppendValue(std::string& out, const Value& v)
{
    std::string line = v.name.empty() ? "@=" : Quote(v.name) + "=";
    const std::string_view data = v.data;
    if (v.type == kRegSz && !data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1
        && Quotable(data.substr(0, data.size() - 1))) {
        out += line + Quote(data.substr(0, data.size() - 1)) + "\n";
        return;
    }
    if (v.type == kRegDword && data.size() == 4) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n * 256 + static_cast<unsigned char>(data[i]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += line + buf + "\n";
        return;
    }
    if (v.type == kRegBinary) {
        line += "hex:";
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        line += buf;
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(data[i]));
        line += buf;
        if (i + 1 < data.size()) {
            line += ',';
            if (line.size() >= kWrapColumn) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line + "\n";
}

} // namespace

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Quotable(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                return false;
            ++i;
            continue;
        }
        std::size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (len == 0 || c > 0xf4 || i + len > text.size())
            return false;
        std::uint32_t cp = c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        std::size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (!part.empty())
            parts.emplace_back(part);
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& components)
{
    std::string out;
    for (const auto& c : components) {
        if (!out.empty())
            out += '\\';
        out += c;
    }
    return out;
}

const Value* Key::Find(std::string_view name) const
{
    for (const auto& v : values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

void Key::Set(Value value)
{
    for (auto& v : values) {
        if (SameName(v.name, value.name)) {
            v.type = value.type;
            v.data = std::move(value.data);
            return;
        }
    }
    values.push_back(std::move(value));
}

const Key* Store::FindSection(std::string_view path) const
{
    for (const auto& k : keys)
        if (SameName(k.path, path))
            return &k;
    return nullptr;
}

bool Store::KeyExists(std::string_view path) const
{
    if (path.empty())
        return true;
    return std::any_of(keys.begin(), keys.end(), [&](const Key& k) {
        return SameName(k.path, path)
            || (k.path.size() > path.size() && k.path[path.size()] == '\\'
                && SameName(std::string_view(k.path).substr(0, path.size()), path));
    });
}

Key& Store::Section(std::string_view path)
{
    for (auto& k : keys)
        if (SameName(k.path, path))
            return k;

    std::vector<std::string> wanted = SplitKeyPath(path);
    for (const auto& k : keys) {
        std::vector<std::string> have = SplitKeyPath(k.path);
        for (std::size_t i = 0; i < wanted.size() && i < have.size() && SameName(wanted[i], have[i]); ++i)
            wanted[i] = have[i];
    }
    keys.push_back(Key{JoinKeyPath(wanted), {}});
    return keys.back();
}

std::variant<Store, ParseError> ParseStore(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    Store store;
    // An empty file is an empty store, so that an administrator may create it with touch.
    if (std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return Trim(l).empty(); }))
        return store;
    if (Trim(lines[0]) != kHeader)
        return ParseError{1, "first line must be \"" + std::string(kHeader) + "\""};

    Key* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            if (line.back() != ']')
                return ParseError{lineNo, "key line must end with ]"};
            std::string_view path = line.substr(1, line.size() - 2);
            if (!path.empty() && path.front() == '-')
                return ParseError{lineNo, "key deletion is not supported"};
            if (!StartsWithNoCase(path, kRoot) || (path.size() > kRoot.size() && path[kRoot.size()] != '\\'))
                return ParseError{lineNo, "key must lie under HKEY_LOCAL_MACHINE"};
            path.remove_prefix(std::min(path.size(), kRoot.size() + 1));
            std::string normal = JoinKeyPath(SplitKeyPath(path));
            if (normal.size() != path.size())
                return ParseError{lineNo, "empty key name in path"};
            // A repeated section adds to the first, as importing such a file would.
            current = &store.Section(normal);
            continue;
        }

        if (line.front() != '"' && line.front() != '@')
            return ParseError{lineNo, "expected [key] or \"name\"=value"};
        if (!current)
            return ParseError{lineNo, "value before the first [key]"};

        Value value;
        std::string reason;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            auto name = ParseQuoted(line, reason);
            if (!name)
                return ParseError{lineNo, reason};
            value.name = *name;
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=')
            return ParseError{lineNo, "expected = after the value name"};
        line = Trim(line.substr(1));

        if (!line.empty() && line.front() == '"') {
            auto data = ParseQuoted(line, reason);
            if (!data)
                return ParseError{lineNo, reason};
            if (!Trim(line).empty())
                return ParseError{lineNo, "text after the closing quote"};
            value.type = kRegSz;
            value.data = *data + '\0';
        } else if (StartsWithNoCase(line, "dword:")) {
            auto n = ParseHex(line.substr(6), 8);
            if (!n)
                return ParseError{lineNo, "dword: needs 1 to 8 hex digits"};
            value.type = kRegDword;
            for (int b = 0; b < 4; ++b)
                value.data += static_cast<char>((*n >> (8 * b)) & 0xff);
        } else if (StartsWithNoCase(line, "hex:") || StartsWithNoCase(line, "hex(")) {
            value.type = kRegBinary;
            if (line[3] == '(') {
                std::size_t close = line.find("):");
                auto type = close == std::string_view::npos ? std::nullopt : ParseHex(line.substr(4, close - 4), 8);
                if (!type)
                    return ParseError{lineNo, "hex(N): needs a hex type number"};
                value.type = *type;
                line.remove_prefix(close + 2);
            } else {
                line.remove_prefix(4);
            }
            std::string list;
            while (!line.empty() && line.back() == '\\') {
                list += line.substr(0, line.size() - 1);
                if (++i == lines.size())
                    return ParseError{lineNo, "hex list continues past the end of the file"};
                line = Trim(lines[i]);
            }
            list += line;
            auto bytes = ParseHexList(list);
            if (!bytes)
                return ParseError{lineNo, "hex list must be two-digit hex bytes separated by commas"};
            value.data = *bytes;
        } else if (line == "-") {
            return ParseError{lineNo, "value deletion is not supported"};
        } else {
            return ParseError{lineNo, "unknown value form (expected \"text\", dword:, hex: or hex(N):)"};
        }
        current->Set(std::move(value));
    }
    return store;
}

std::string FormatStore(const Store& store)
{
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& key : store.keys) {
        out += "[" + std::string(kRoot) + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
        for (const auto& v : key.values)
            AppendValue(out, v);
        out += "\n";
    }
    return out;
}

} // namespace nightglow::store
