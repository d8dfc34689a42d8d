// The system date, from the platform's back end.
#pragma once

/// Today's local date: the year in full, the month and the day from 1.
void LocalDate(int* year, int* month, int* day);
