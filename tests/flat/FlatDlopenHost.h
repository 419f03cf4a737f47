/* FlatDlopenHost.h
 *
 * What the C files of the dlopen host share: the check counter, the look-up of an exported name in the loaded
 * library (a name that does not resolve ends the run), and the whole-scene check of FlatDlopenScene.c.
 */
#pragma once
#include "kq/kqflat.h"

void Check(int passed, const char* what, int line);
void* Find(const char* name);

#define CHECK(condition) Check((condition) != 0, #condition, __LINE__)

/* A pointer to the exported function, typed as the header declares it. */
#define FLAT(name) ((__typeof__(&name))Find(#name))

/* The memory manager's count of blocks handed out and not yet given back, through its exported C++ name. */
int OutstandingBlocks(void);

/* The whole scene driven through flat calls; it ends with every handle released, the world destroyed and the
 * outstanding count checked against the value given, read before the host's first flat call. */
void CheckWholeScene(int outstandingAtStart);
