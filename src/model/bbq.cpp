#include "bbq.h"

#include <iostream>

// Template library and search tree: see the backbone-rebuilding work.
BBQ::BBQ(const std::string&) {}

BBQ::~BBQ() = default;

void BBQ::generate(std::vector<RESIDUE>&) {}
