// Visibility of the exported C functions. Everything else in the library is compiled hidden.
#pragma once

#define CORVIN_EXPORT extern "C" __attribute__((visibility("default")))
