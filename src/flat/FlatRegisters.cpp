// FlatRegisters.cpp
//
// The registers of the flat interface. Their types have constexpr constructors, so every register holds its value
// from the moment the library is loaded, before any load-time code of the library or of a host runs: the scratch
// registers and gF16 are zero, fourth floats included, and gCarTemplateWheel holds the wheel defaults.
#include "kq/kqflat.h"

KQ::Vec3 gV3;
KQ::AABB gAABB;
KQ::Mat33 gMAT33;
KQ::MFrame gFRAME;
float gF16[16];
KQ::CarTemplate::Wheel gCarTemplateWheel;
