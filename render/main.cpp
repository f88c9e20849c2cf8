/*
 * Passes the command line to Main and returns its status.
 */
#include "render/render.h"

int main(int argc, char** argv)
{
    return nightglow::render::Main(argc, argv);
}
