/* The library's one text channel: every report, trace and warning is handed to a callback. */
#ifndef CORVIN_OUTPUT_H
#define CORVIN_OUTPUT_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* Receives one NUL-terminated piece of text; a line may arrive in several pieces. The result is ignored. */
typedef int (*AlignOutputCB)(const char* text);

/* Installs cb (NULL silences the channel). Returns 0 for NULL, else the low 32 bits of the pointer,
   or 1 when those bits are all zero. The standard-output writer installed at load cannot be restored. */
int SetAlignOutputCB(AlignOutputCB cb);

/* 1 when a callback is installed (the standard-output writer counts), 0 when silenced. */
int isSetAlignOutputSet(void);

CORVIN_EXTERN_C_END

#endif
