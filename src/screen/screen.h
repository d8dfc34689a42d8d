// Screen mode: the search screen, drawn once, and the record card with its key prompt.
#pragma once

/// Title, frame, banner, settings and the empty box; leaves the card window current.
void DrawSearchScreen();
/// Shows the current record's card and waits for a key. For "Q" it restores
/// the screen and returns true: the user quit.
bool ShowRecordCard();
