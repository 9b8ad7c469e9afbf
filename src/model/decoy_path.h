// Where a decoy named on the command line or in a decoy list is read from.
#pragma once

#include <string>

// The file a decoy `name` under `directory` is read from: `directory`, "/"
// and `name`, or `name` itself when it begins with "/".  An absolute name in
// a -L list was read as ".//.//data/model.pdb" and never found.  Relative
// names keep their joined form (".//./model.pdb" for a single decoy), which
// the messages about them quote.
std::string decoyPath(const std::string& directory, const std::string& name);

// The decoy as messages name it: as its result line does (`name`, as
// listed), or by the file it was read from when the name is empty (an empty
// line of a decoy list, which names the decoy directory).  Warnings named
// ".//./decoys/1a5z_A.pdb" where the result line said "./decoys/1a5z_A.pdb".
std::string decoyLabel(const std::string& name, const std::string& path);
