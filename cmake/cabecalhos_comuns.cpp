// The target that makes a precompiled header needs one source of its own (cmake/Zorb.cmake).
