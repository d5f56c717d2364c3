// A host errno as the DOS error code a program on DOS would get for it.
#pragma once

// The code for the errno; `otherwise` for one DOS has no closer word for.
int dos_error_of(int host_error, int otherwise);
