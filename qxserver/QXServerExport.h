#pragma once
// What the server library shows to the program; everything else stays
// inside it.

#if defined(QXSERVER_BUILDING)
#define QXSERVER_EXPORT __attribute__((visibility("default")))
#else
#define QXSERVER_EXPORT
#endif
