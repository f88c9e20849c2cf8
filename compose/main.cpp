/*
 * Hands the command line to compose::Main and returns its exit status.
 */
#include "compose/compose.h"

int main(int argc, char** argv)
{
    return nightglow::compose::Main(argc, argv);
}
