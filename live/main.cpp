/*
 * Runs nightglow-send: SendMain does the work and gives the exit status.
 */
#include "live/send.h"

int main(int argc, char** argv)
{
    return nightglow::live::SendMain(argc, argv);
}
