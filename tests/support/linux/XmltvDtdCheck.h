#pragma once
// An in-process check of a whole document against XMLTV's DTD (Debian xmltv-util's), and of the
// byte patterns XMLTV's validator refuses beyond it (C1 control characters, U+FFFD before ']').
// Cheap enough for a fuzz target; the tests run the tools themselves (XmltvValidation.h).

#include <string>

// Empty when the document passes; else what failed.
std::string XmltvDtdProblem(const std::string& document);
