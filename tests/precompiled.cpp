// Compiles the test programs' precompiled header (GoogleTest and the standard
// headers most tests use) once; every test source reuses it.
