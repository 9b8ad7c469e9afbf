/*
 * Entry point that passes the command line to rivoscoreMain and returns its exit status.
 */
#include "rivoscore.h"

int main(int argc, char** argv) { return rivoscoreMain(argc, argv); }
