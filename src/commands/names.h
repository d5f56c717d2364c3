// Names as commands take them.
#pragma once
#include "listing/entry.h"

// The display form without any blank: 'READ    .ME ' gives 'READ.ME'.
void name_without_blanks(const char* name, char* out);
