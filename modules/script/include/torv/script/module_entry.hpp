#pragma once

// The interpreter's object type, declared without Python's headers.
struct _object;

// The entry through which the interpreter creates the module `quorvane`. A
// program registers it as a built-in module before any interpreter exists.
extern "C" _object* PyInit_quorvane();
