/*
 * Hands out the program's one announcer, created on first call.
 */
#include "ProgramNavigations.h"

ProgramNavigations &ProgramNavigations::instance()
{
    static ProgramNavigations announcer;
    return announcer;
}
