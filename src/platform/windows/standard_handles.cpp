// Standard handles the caller closed: no file the run opens can take a
// standard handle's place on Windows, and a write to a missing one already
// fails with the console-write error report.
#include "common/standard_handles.h"

void HoldClosedStandardHandles() {}
