// How the system's texts (the command line's words) are encoded, from the
// platform's back end.
#pragma once

/// True when the command line's words arrive in UTF-8 (the locale's encoding).
bool CommandLineIsUtf8();
