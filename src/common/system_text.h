// How the system's texts (the command line's words) are encoded, from the
// platform's back end.
#pragma once

/// True when the command line's words arrive in UTF-8 (the locale's encoding).
bool CommandLineIsUtf8();
/// True when a user-name character that code page 437 lacks stands for no
/// byte of the log, so that the name matches no record (Windows, where the
/// words are typed as characters); false when it is kept as its typed bytes,
/// which the log may hold (Unix).
bool UnknownNameCharactersMatchNothing();
/// True when text for the user to read (a terminal, a pipe) may be UTF-8:
/// the locale's character set is. Else only ASCII goes out.
bool LocaleIsUtf8();
