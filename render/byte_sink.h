#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nightglow::render {

// Where an export's bytes go: a file being written, or memory. Rewrite goes back over bytes
// already written, for a table that is known only once what it describes is written.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    virtual void Rewrite(std::uint64_t at, std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    void Rewrite(std::uint64_t at, std::string_view bytes) override
    {
        bytes_.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace nightglow::render
