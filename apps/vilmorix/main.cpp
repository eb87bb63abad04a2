/*
 * Hands the command line to RunStartup() and returns its exit code.
 */
#include "composer/StartupSequence.h"

int main(int argc, char** argv)
{
    return vx::RunStartup(argc, argv);
}
