/*
 * Program entry point; the work and the exit status come from strucscoreMain.
 */
#include "strucscore.h"

int main(int argc, char** argv) { return strucscoreMain(argc, argv); }
