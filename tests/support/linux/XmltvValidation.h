#pragma once
// XMLTV's own checks of a whole document, run as a user would run them: `xmllint --dtdvalid`
// with the DTD of Debian's xmltv-util, and XMLTV's validator `tv_validate_file --dtd-file`.

#include <string>
#include <vector>

struct XmltvVerdict {
    bool dtdValid = false;           // xmllint found the document valid against the DTD
    bool validatorAccepted = false;  // tv_validate_file said "Validated ok."
    // The validator's complaints, one a line, when it did not accept the document.
    std::vector<std::string> validatorComplaints;
    std::string report;  // both tools' output, for a failure message
};

XmltvVerdict ValidateXmltv(const std::string& document);

// The DTD the checks use.
inline constexpr char kXmltvDtd[] = "/usr/share/xmltv/xmltv.dtd";
