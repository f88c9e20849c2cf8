/*
 * Converts between registry export text and a Store in memory, and gives keys and stores their
 * lookups. Parsing checks the header, then reads line by line: key lines choose the current
 * section of a StoreBuilder, value lines add to it, and the first error ends the parse with a
 * ParseError instead of a partial store. Formatting walks the keys in order and lets AppendValue
 * pick a form for each value that keeps its type and bytes. The plain searches and the builder's
 * hash index must agree on which names are equal, so both fold letters through Lower.
 */
#include "store/registry_text.h"

#include "core/text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace nightglow::store {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";
// Hex lists wrap before this column, as export files do, so hand editing stays practical.
constexpr std::size_t kWrapColumn = 77;

// Folds without the C locale and passes bytes from 0x80 up unchanged, so folding keeps the length
// of a string; StoreBuilder::Known relies on that.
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
    // Carriage returns are taken from the end only: Lines cuts at '\n', so a file with CRLF line
    // ends leaves one there.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// 1 to `maxDigits` hex digits, the whole of `text`.
std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t maxDigits)
{
    // The length limit also guards the sum below: callers pass 2 or 8, and eight hex digits just
    // fill 32 bits.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        // For "1f": 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31.
        n = n * 16 + static_cast<std::uint32_t>(d);
    }
    return n;
}

// A quoted string at the start of `s`; on success `s` is left just after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s, std::string& reason)
{
    std::string out;
    // Starts at 1 because s[0] is the opening quote, which the callers have already seen.
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
                // Stepping over the escaped character here keeps an escaped quote from ending the
                // string.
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
    // "hex:" with nothing after it is a value with no data, not an error.
    if (list.empty())
        return bytes;
    while (true) {
        std::size_t comma = list.find(',');
        // With no comma left, substr(0, npos) takes the rest of the list. One digit is enough for
        // a byte, so "1,a0" gives 01 a0, but an empty item between two commas fails.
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
    // Quoted text stands for its bytes plus one NUL, so it is used only when the data has exactly
    // that shape. Other strings keep their exact bytes as hex: an "a" without its NUL is written
    // hex(1):61.
    if (v.type == kRegSz && !data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1
        && Quotable(data.substr(0, data.size() - 1))) {
        out += line + Quote(data.substr(0, data.size() - 1)) + "\n";
        return;
    }
    // A dword of any other length falls through to hex(4):, which keeps its length. The bytes 2a
    // 00 00 00 become dword:0000002a.
    if (v.type == kRegDword && data.size() == 4) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", UnpackDword(data));
        out += line + buf + "\n";
        return;
    }
    // Plain "hex:" stands for kRegBinary, the type ParseHexData assumes when no number is given;
    // every other type is spelled out in hex digits.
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
        // No comma follows the last byte, and a line breaks only after a comma, so a backslash is
        // always followed by a line with more bytes.
        if (i + 1 < data.size()) {
            line += ',';
            // A continuation line begins with two spaces and spends three characters on each byte,
            // so it breaks after 25 bytes: 2 + 25 * 3 = 77. The first line holds fewer, as the
            // name and type count too.
            if (line.size() >= kWrapColumn) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line + "\n";
}

} // namespace

std::string PackDword(std::uint32_t n)
{
    std::string bytes(4, '\0');
    // Shifting gives the same order on any host: 0x12345678 becomes 78 56 34 12.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return bytes;
}

std::uint32_t UnpackDword(std::string_view bytes)
{
    std::uint32_t n = 0;
    // Runs from the highest byte down, so the first byte ends up lowest: 2a 01 gives 0x01, then
    // 0x012a, which is 298. Empty input gives 0, and bytes after the fourth are ignored.
    for (std::size_t i = std::min<std::size_t>(bytes.size(), 4); i-- > 0;)
        n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    return n;
}

bool SameName(std::string_view a, std::string_view b)
{
    // The size test must come first, since std::equal reads as many characters of b as a has.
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
        // The lead byte tells the length of the sequence. Zero marks bytes that cannot start one:
        // 0x80 to 0xbf only continue a sequence, and 0xc0 and 0xc1 could only start overlong
        // forms.
        std::size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (len == 0 || c > 0xf4 || i + len > text.size())
            return false;
        // The shifted mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for lengths
        // 2, 3 and 4. For c3 a9, 0xc3 & 0x1f is 3, and the loop makes (3 << 6) | 0x29 = 0xe9.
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
        // Testing `out` instead of an index works because the components from SplitKeyPath are
        // never empty.
        if (!out.empty())
            out += '\\';
        out += c;
    }
    return out;
}

const Value* Key::Find(std::string_view name) const
{
    // The pointer returned leads into `values`, so it holds only until that vector is changed.
    for (const auto& v : values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

void Key::Set(Value value)
{
    for (auto& v : values) {
        if (SameName(v.name, value.name)) {
            // The name is left alone, so setting "COLOUR" over "Colour" changes the data but not
            // the spelling.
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
    // The root has no name and exists even in a store without keys.
    if (path.empty())
        return true;
    return std::any_of(keys.begin(), keys.end(), [&](const Key& k) {
        // Requiring a backslash right after the prefix keeps "Soft" from being found in
        // "Software\X"; the size test before it keeps the index in range.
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
        // Copies the spelling of the leading components both paths share and stops at the first
        // that differs. With "SOFTWARE\App" in the store, "software\app\Sub" becomes
        // "SOFTWARE\App\Sub".
        for (std::size_t i = 0; i < wanted.size() && i < have.size() && SameName(wanted[i], have[i]); ++i)
            wanted[i] = have[i];
    }
    // Growing `keys` may move its elements, so a reference from an earlier call must not be used
    // after a call that adds a section.
    keys.push_back(Key{JoinKeyPath(wanted), {}});
    return keys.back();
}

namespace {

// The file's lines in order, with their 1-based numbers; a line keeps no '\n'.
class Lines {
public:
    // Keeps a view, as do the lines it hands out, so the text must outlive both.
    explicit Lines(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next()
    {
        // Text that ends in '\n' yields no extra empty line. After a last line without one, pos_
        // lies one past the size, hence >= and not ==.
        if (pos_ >= text_.size())
            return std::nullopt;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++number_;
        return line;
    }

    int number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

// Two names fold to the same string exactly when SameName holds for them, which lets a hash lookup
// stand in for that comparison.
std::string Folded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// Looks strings up by string_view, so that probing for a prefix or a scratch key makes no copy.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename T>
using ViewMap = std::unordered_map<std::string, T, ViewHash, std::equal_to<>>;

// Builds the store with an index by folded key path and value name, so that a file of
// many keys, or of many values in one key, parses in linear time. Names keep the
// spelling they were first written with, as Store::Section and Key::Set do.
class StoreBuilder {
public:
    void OpenSection(std::string_view path)
    {
        // The reference stays valid while paths_ grows, as std::unordered_map does not move its
        // elements.
        Path& known = Known(Folded(path), path);
        if (known.section == kNone) {
            // Stores an index because pushing onto `keys` may move the sections. A path first met
            // as a parent gets its section here, when its own key line comes.
            known.section = store_.keys.size();
            store_.keys.push_back(Key{known.spelled, {}});
        }
        current_ = known.section;
    }

    bool HasSection() const { return current_ != kNone; }

    void Set(Value value)
    {
        // Needs an open section: with current_ still kNone the index would be out of range.
        // ParseStore asks HasSection first.
        std::vector<Value>& values = store_.keys[current_].values;
        if (Value* known = Find(values, value.name)) {
            known->type = value.type;
            known->data = std::move(value.data);
            return;
        }
        values.push_back(std::move(value));
        // Past a handful of values a key's names go into the index, all at once.
        if (values.size() == kIndexedFrom) {
            for (std::size_t i = 0; i < values.size(); ++i)
                values_.emplace(ValueKey(values[i].name), i);
        } else if (values.size() > kIndexedFrom) {
            values_.emplace(ValueKey(values.back().name), values.size() - 1);
        }
    }

    // Moves the store out, so it must be the last call on the builder.
    Store Take() { return std::move(store_); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // A few names are found sooner by comparing them than by hashing.
    static constexpr std::size_t kIndexedFrom = 8;

    // The index's key for a value of the current key: the key's number, then the folded name.
    const std::string& ValueKey(std::string_view name)
    {
        // The raw bytes of the section number have a fixed length, so the same name in two
        // sections gives two different keys. The result sits in scratch_ until the next call
        // overwrites it; emplace makes its own copy.
        scratch_.assign(reinterpret_cast<const char*>(&current_), sizeof current_);
        for (char c : name)
            scratch_ += Lower(c);
        return scratch_;
    }

    Value* Find(std::vector<Value>& values, std::string_view name)
    {
        // Must use the same limit as Set: below it the index holds nothing for this key, from it
        // on it holds every name.
        if (values.size() < kIndexedFrom) {
            for (Value& v : values)
                if (SameName(v.name, name))
                    return &v;
            return nullptr;
        }
        auto found = values_.find(std::string_view(ValueKey(name)));
        return found == values_.end() ? nullptr : &values[found->second];
    }

    struct Path {
        std::string spelled;
        std::size_t section = kNone; // a parent known only through its children has none
    };

    // The entry of a key path, made along with those of its missing parents. A new
    // component takes its own spelling, the parents that exist keep theirs; folding keeps
    // every length, so a prefix of `folded` and of `path` end at the same place.
    Path& Known(std::string_view folded, std::string_view path)
    {
        std::vector<std::size_t> missing; // ends of the prefixes still to add, longest first
        Path* known = nullptr;
        for (std::size_t end = folded.size();;) {
            // Tries the full path, then ever shorter parents, until one is known. The loop stops
            // at the nearest known parent, so sibling keys don't walk up to the top again.
            if (auto found = paths_.find(folded.substr(0, end)); found != paths_.end()) {
                known = &found->second;
                break;
            }
            missing.push_back(end);
            // An `end` of 0 is the root's empty path; end - 1 would wrap around there.
            const std::size_t cut = end == 0 ? std::string_view::npos : folded.rfind('\\', end - 1);
            if (cut == std::string_view::npos)
                break;
            end = cut;
        }
        std::string spelled = known ? known->spelled : std::string();
        // Goes from the shortest prefix to the longest, each adding its piece of `path` to the
        // parent's spelling. With "SOFTWARE" known, "Software\Foo\Bar" has missing ends 16 and 12:
        // characters 8 to 11 give "SOFTWARE\Foo", the next four "SOFTWARE\Foo\Bar".
        for (auto end = missing.rbegin(); end != missing.rend(); ++end) {
            spelled += path.substr(spelled.size(), *end - spelled.size());
            known = &paths_.emplace(std::string(folded.substr(0, *end)), Path{spelled}).first->second;
        }
        // Not null: either the full path was found, or at least one prefix was missing and has
        // just been added.
        return *known;
    }

    Store store_;
    ViewMap<Path> paths_; // folded path of every key and parent
    ViewMap<std::size_t> values_;
    std::string scratch_;
    std::size_t current_ = kNone;
};

// "[HKEY_LOCAL_MACHINE\path]" to the path below the root.
std::optional<std::string> ParseKeyLine(std::string_view line, std::string& reason)
{
    // The caller passes a trimmed line that starts with '['. A lone "[" fails here, so the line
    // has at least two characters below.
    if (line.back() != ']') {
        reason = "key line must end with ]";
        return std::nullopt;
    }
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') {
        reason = "key deletion is not supported";
        return std::nullopt;
    }
    // The second test refuses longer names that merely begin with the root's, such as
    // HKEY_LOCAL_MACHINE2.
    if (!StartsWithNoCase(path, kRoot) || (path.size() > kRoot.size() && path[kRoot.size()] != '\\')) {
        reason = "key must lie under HKEY_LOCAL_MACHINE";
        return std::nullopt;
    }
    // The bare root has no backslash to remove, so the count is capped at its length and the path
    // becomes "".
    path.remove_prefix(std::min(path.size(), kRoot.size() + 1));
    // Refuses what SplitKeyPath would drop, so StoreBuilder::Known can take every backslash as the
    // end of a real parent.
    if (!path.empty() && (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != path.npos)) {
        reason = "empty key name in path";
        return std::nullopt;
    }
    return std::string(path);
}

// The data after "hex:" or "hex(N):" into `value`; a line ending in a backslash continues
// on the next one.
bool ParseHexData(std::string_view line, Lines& lines, Value& value, std::string& reason)
{
    value.type = kRegBinary;
    // The caller has matched "hex:" or "hex(", so index 3 exists.
    if (line[3] == '(') {
        std::size_t close = line.find("):");
        // The type is itself in hex: hex(10): means type 16. Empty parentheses fail, as ParseHex
        // wants at least one digit.
        auto type = close == std::string_view::npos ? std::nullopt : ParseHex(line.substr(4, close - 4), 8);
        if (!type) {
            reason = "hex(N): needs a hex type number";
            return false;
        }
        value.type = *type;
        line.remove_prefix(close + 2);
    } else {
        line.remove_prefix(4);
    }
    std::string list;
    while (!line.empty() && line.back() == '\\') {
        // Only the backslash goes; the comma before it still parts the bytes, so "01,\" and "  02"
        // join to "01,02". A blank line after a backslash ends the list.
        list += line.substr(0, line.size() - 1);
        auto next = lines.Next();
        if (!next) {
            reason = "hex list continues past the end of the file";
            return false;
        }
        line = Trim(*next);
    }
    list += line;
    auto bytes = ParseHexList(list);
    if (!bytes) {
        reason = "hex list must be two-digit hex bytes separated by commas";
        return false;
    }
    value.data = std::move(*bytes);
    return true;
}

// '"name"=data' or '@=data'; a hex list may take further lines from `lines`.
std::optional<Value> ParseValueLine(std::string_view line, Lines& lines, std::string& reason)
{
    Value value;
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto name = ParseQuoted(line, reason);
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    // ParseQuoted has left `line` just after the name, so blanks are allowed on both sides of the
    // equals sign.
    line = Trim(line);
    if (line.empty() || line.front() != '=') {
        reason = "expected = after the value name";
        return std::nullopt;
    }
    line = Trim(line.substr(1));

    if (!line.empty() && line.front() == '"') {
        auto data = ParseQuoted(line, reason);
        if (!data)
            return std::nullopt;
        if (!Trim(line).empty()) {
            reason = "text after the closing quote";
            return std::nullopt;
        }
        value.type = kRegSz;
        // The text form leaves the final NUL out, so it is put back here; AppendValue strips it
        // again. An empty "" thus gives one byte of data, not none.
        value.data = std::move(*data) + '\0';
    } else if (StartsWithNoCase(line, "dword:")) {
        auto n = ParseHex(line.substr(6), 8);
        if (!n) {
            reason = "dword: needs 1 to 8 hex digits";
            return std::nullopt;
        }
        value.type = kRegDword;
        value.data = PackDword(*n);
    } else if (StartsWithNoCase(line, "hex:") || StartsWithNoCase(line, "hex(")) {
        if (!ParseHexData(line, lines, value, reason))
            return std::nullopt;
    } else if (line == "-") {
        reason = "value deletion is not supported";
        return std::nullopt;
    } else {
        reason = "unknown value form (expected \"text\", dword:, hex: or hex(N):)";
        return std::nullopt;
    }
    return value;
}

} // namespace

std::variant<Store, ParseError> ParseStore(std::string_view text)
{
    // Drops a UTF-8 byte order mark, which would otherwise make the header comparison fail.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // An empty file is an empty store, so that an administrator may create it with touch.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Store{};

    Lines lines(text);
    // The check above found a visible character, so there is a first line to dereference. The
    // header must match in case too, and no blank line may come before it.
    if (Trim(*lines.Next()) != kHeader)
        return ParseError{1, "first line must be \"" + std::string(kHeader) + "\""};

    StoreBuilder builder;
    std::string reason;
    while (auto next = lines.Next()) {
        // Taken before ParseValueLine, which may read further lines: an error in a wrapped hex
        // list is reported at the line where its value starts.
        const int lineNo = lines.number();
        std::string_view line = Trim(*next);
        // Comment lines are not kept in the Store, so formatting a parsed file writes none of
        // them.
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            auto path = ParseKeyLine(line, reason);
            if (!path)
                return ParseError{lineNo, reason};
            // A repeated section adds to the first, as importing such a file would.
            builder.OpenSection(*path);
            continue;
        }
        if (line.front() != '"' && line.front() != '@')
            return ParseError{lineNo, "expected [key] or \"name\"=value"};
        if (!builder.HasSection())
            return ParseError{lineNo, "value before the first [key]"};
        auto value = ParseValueLine(line, lines, reason);
        if (!value)
            return ParseError{lineNo, reason};
        builder.Set(std::move(*value));
    }
    return builder.Take();
}

std::string FormatStore(const Store& store)
{
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& key : store.keys) {
        // A key without values still gets its line, so an empty section is there again after the
        // next parse. The root's empty path adds no backslash.
        out += "[" + std::string(kRoot) + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
        for (const auto& v : key.values)
            AppendValue(out, v);
        out += "\n";
    }
    return out;
}

} // namespace nightglow::store
