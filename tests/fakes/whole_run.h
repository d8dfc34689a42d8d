// The run as a whole, for the tests of a room below it that follow their
// room's work through a whole walk of the log (the report's blocks, say):
// the one door from a unit test up to the run control.
#pragma once
#include "run/run.h"
