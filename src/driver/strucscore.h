#pragma once

// The whole of strucscore: returns the exit status.
int strucscoreMain(int argc, char** argv);
