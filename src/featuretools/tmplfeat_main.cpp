/*
 * Entry point only: hands argc and argv to tmplfeatMain and returns its status.
 */
#include "tmplfeat.h"

int main(int argc, char** argv) { return tmplfeatMain(argc, argv); }
