/*
 * Program entry point that runs seqfeatMain and returns its status.
 */
#include "seqfeat.h"

int main(int argc, char** argv) { return seqfeatMain(argc, argv); }
