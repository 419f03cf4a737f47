# Subsystem 6: the flat interface. The OpenGL matrix file is chosen per build in the top-level CMakeLists.txt.
