// FlatRegisters.cpp
//
// The scratch registers of the flat interface. Their types have constexpr constructors, so the registers are zero,
// fourth floats included, from the moment the library is loaded: no load-time code has to run for them.
#include "kq/kqflat.h"

KQ::Vec3 gV3;
KQ::AABB gAABB;
KQ::Mat33 gMAT33;
KQ::MFrame gFRAME;
