// Line reading shared by every text reader of the suite.
#pragma once

#include <istream>
#include <string>
#include <vector>

// std::getline for text files that may come from Windows: reads one line
// and drops a single '\r' directly before its end (the CR of a CR LF line
// end, or a CR that ends the last line of the file).  A CR anywhere else in
// the line stays.  Returns the stream, so `while (getTextLine(in, line))`
// reads a file line by line like std::getline.
std::istream& getTextLine(std::istream& in, std::string& line);

// True when `path` names a directory.  A directory opens like a file and
// then yields nothing (or, through BALL, a confusing complaint), so the
// readers ask first.
bool isDirectory(const std::string& path);

// Appends every line of the text file at `path` to `lines`, read with
// getTextLine (a last line without a line end counts; no empty line after a
// final line end).  False when the file cannot be opened or read to its
// end, with `why` set to the system's words ("No such file or directory",
// "Is a directory", ...).  A list named by mistake as a directory read as
// an empty list: the run scored nothing and still reported success.
bool readTextLines(const std::string& path, std::vector<std::string>& lines, std::string& why);
