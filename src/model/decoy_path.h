// Where a decoy named on the command line or in a decoy list is read from.
#pragma once

#include <string>

// The file a decoy `name` under `directory` is read from: `directory`, "/"
// and `name`, or `name` itself when it begins with "/".  An absolute name in
// a -L list was read as ".//.//data/model.pdb" and never found.  Relative
// names keep their joined form (".//./model.pdb" for a single decoy), which
// the messages about them quote.
std::string decoyPath(const std::string& directory, const std::string& name);
