// The process's standard input, output and error as the caller left them.
#pragma once

/// First thing at start-up: a standard handle the caller closed is held, so
/// that no file or pipe the run opens takes its place, while a write to a
/// closed standard output or error still fails as it would have.
void HoldClosedStandardHandles();
