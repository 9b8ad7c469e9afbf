// Where a decoy named on the command line or in a decoy list is read from.
#pragma once

#include <string>

// The file a decoy `name` under `directory` is read from: `directory`, "/"
// and `name`, or `name` itself when it begins with "/" (an absolute name in
// a -L list is read as given).  Relative names keep their joined form
// (".//./model.pdb" for a single decoy).
std::string decoyPath(const std::string& directory, const std::string& name);

// The decoy as messages name it: as its result line does (`name`, as
// listed), so that a user finds the warning of a result line by its name,
// or by the file it was read from when the name is empty (an empty line of
// a decoy list, which names the decoy directory).
std::string decoyLabel(const std::string& name, const std::string& path);
