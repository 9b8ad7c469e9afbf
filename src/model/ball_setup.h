// Makes BALL usable on an installed system.
#pragma once

// BALL looks for its data files (space-group tables read for every PDB file
// with a CRYST1 record, fragment tables, ...) under a path compiled into the
// library.  The Debian build's compiled-in path does not exist, and without
// the data BALL aborts on nearly every real PDB file.  When the user has not
// set BALL_DATA_PATH and the compiled-in directory is missing, point BALL at
// the first installed data directory we find.  Returns the data path in use.
const char* ensureBallDataPath();
