// "99 of 5,001" at the right end of the status line: a listing cut at 99
// entries says how many the pattern matched.
#pragma once

// Columns the count takes with the blank in front of it; 0 when the listing
// holds every entry matched and nothing is shown.
int listed_count_columns();
// Writes the count so that it ends in column 79 of the status line, which
// the caller has opened; nothing when the listing is whole. The cursor is
// left behind it.
void draw_listed_count();
