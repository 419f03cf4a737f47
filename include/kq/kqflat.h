/* kqflat.h
 *
 * The flat interface: functions and registers with C linkage and unmangled names, taking only scalars and
 * pointers, for hosts written in C or loading the library by name. C++ hosts see the library's own types here
 * (KQVec3 is KQ::Vec3); C hosts get structures of the same layout. Rules every flat function keeps:
 * - the object first, then the operation's arguments in order, result pointers last;
 * - a vector is three floats x, y, z (plain form; built with a fourth float of 0) or one KQVec3* ("V3" form,
 *   read and written whole, fourth float included);
 * - a boolean argument is an int, non-zero meaning true; a boolean result is an int, exactly 0 or 1;
 * - angles are radians, except in functions whose name ends in D (degrees);
 * - library objects cross as handles (kq/flat/FlatHandles.h): a null handle changes nothing and reports zero;
 * - the world is never an argument: it is the register pPhysics (kq/flat/FlatWorld.h), and without it every
 *   function that acts on the world changes nothing and reports zero;
 * - no other pointer is tested: passing null for a vector, an array or a result is outside the contract.
 * Lifetimes: the record a contact callback receives lives only during the callback (kq/flat/FlatWorld.h), and the
 * line-query register gCOLLISION points at the body it hit without holding a reference (kq/flat/FlatContacts.h).
 * One thread at a time may call the flat interface: the registers of kq/flat/FlatTypes.h are shared by
 * every flat function. One header per family sits in kq/flat/; this one includes them all.
 */
#pragma once
#include "kq/flat/FlatTypes.h"
#include "kq/flat/FlatMaths.h"
#include "kq/flat/FlatGeometry.h"
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatShapes.h"
#include "kq/flat/FlatBodies.h"
#include "kq/flat/FlatVehicles.h"
#include "kq/flat/FlatWorld.h"
#include "kq/flat/FlatContacts.h"
