/*
 * Holds one process-wide code that starts at 0; the last value set wins.
 */
#include "deskhub/ExitErrorCode.h"

namespace {

unsigned int exitErrorCode = 0;

}  // namespace

unsigned int getExitErrorCode() { return exitErrorCode; }
void setExitErrorCode(unsigned int code) { exitErrorCode = code; }
