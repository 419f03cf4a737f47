// DemoScenes.h
//
// The demo's world scenes, each in a world of its own that it creates and destroys.
#pragma once

namespace Demo
{
void ShowStack();
void ShowBin();
void ShowChain();
void ShowBreakableJoint();
} // namespace Demo
