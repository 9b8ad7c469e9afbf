// Line reading shared by every text reader of the suite.
#pragma once

#include <istream>
#include <string>

// std::getline for text files that may come from Windows: reads one line
// and drops a single '\r' directly before its end (the CR of a CR LF line
// end, or a CR that ends the last line of the file).  A CR anywhere else in
// the line stays.  Returns the stream, so `while (getTextLine(in, line))`
// reads a file line by line like std::getline.
std::istream& getTextLine(std::istream& in, std::string& line);
