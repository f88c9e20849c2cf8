/*
 * Passes each shown frame line through the light converter to a network link, which exists only if
 * the constructor could make it; without it, showing and ending do nothing.
 */
#include "saver/lights_mirror.h"

#include "core/error.h"

#include <iostream>

namespace nightglow::saver {

LightsMirror::LightsMirror(const live::Target& target, std::string program) : program_(std::move(program))
{
    try {
        link_ = std::make_unique<live::LightsLink>(target, lights_.Lights());
    } catch (const Error& e) {
        Tell(e.what());
    }
}

LightsMirror::~LightsMirror()
{
    if (link_)
        link_->End(lights_.Black());
}

void LightsMirror::Show(std::string_view line)
{
    if (!link_)
        return;
    if (const std::string problem = link_->Send(lights_.Frame(line)); !problem.empty())
        Tell(problem);
}

void LightsMirror::Tell(const std::string& problem)
{
    // A successful send does not clear told_, so the same problem returning later stays quiet.
    if (problem == told_)
        return;
    told_ = problem;
    std::cerr << program_ << ": " << problem << ".\n";
}

} // namespace nightglow::saver
