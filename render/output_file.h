#pragma once

#include "core/atomic_file.h"
#include "render/byte_sink.h"

#include <string>
#include <string_view>

namespace nightglow::render {

// An output written through the core's atomic writer, as the editor saves scenes: it appears
// under its name only when complete, and a failure, an exception or a kill leaves the old file
// as it was and nothing beside it. Failures are worded as Save words them (ThrowUnlessSaved).
class OutputFile : public ByteSink {
public:
    explicit OutputFile(const std::string& path); // "Cannot create file %s"

    void Write(std::string_view bytes) override; // "Stream write error on %s: …"
    void Rewrite(std::uint64_t at, std::string_view bytes) override;
    void Commit();                               // "Stream write error on %s: …", "Cannot create file %s"

private:
    void Check(const AtomicWriteResult& result) const;

    std::string path_; // as asked for: the name in messages
    AtomicFileWriter writer_;
};

} // namespace nightglow::render
