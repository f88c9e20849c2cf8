/*
 * Passes writes on to the atomic writer and has Check turn its failures into exceptions. The
 * constructor checks too, so a file that cannot be started is reported before the first byte is
 * written.
 */
#include "render/output_file.h"

#include "core/scene_file.h"

namespace nightglow::render {

OutputFile::OutputFile(const std::string& path) : path_(path), writer_(path)
{
    Check(writer_.State());
}

void OutputFile::Write(std::string_view bytes)
{
    if (!writer_.Write(bytes))
        Check(writer_.State());
}

void OutputFile::Rewrite(std::uint64_t at, std::string_view bytes)
{
    if (!writer_.Rewrite(static_cast<off_t>(at), bytes))
        Check(writer_.State());
}

void OutputFile::Commit()
{
    Check(writer_.Commit());
}

void OutputFile::Check(const AtomicWriteResult& result) const
{
    ThrowUnlessSaved(path_, result);
}

} // namespace nightglow::render
