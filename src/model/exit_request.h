// How code anywhere below main ends the run with a given exit status: it
// throws an ExitRequest, which the program's main catches once (after the
// stack has unwound, so every object releases what it holds).
#pragma once

struct ExitRequest {
    int status;
};
