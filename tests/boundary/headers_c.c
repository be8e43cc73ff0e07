/* The public headers compile as C11. */
#include "corvin/corvin.h"

int corvinHeadersCompileAsC(void) { return isSetAlignOutputSet(); }
