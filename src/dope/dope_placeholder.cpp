// Keeps the library non-empty until its potentials land.
