/*
 * Writes the document to a temporary file, runs xmllint and tv_validate_file on it as child
 * processes, removes the file, and turns the exit codes and output into an XmltvVerdict. The
 * report holds both tools' output, whatever the verdict.
 */
#include "support/linux/XmltvValidation.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/linux/ChildProcess.h"

XmltvVerdict ValidateXmltv(const std::string& document) {
    // mkstemp fills in the XXXXXX in place, so the name must be a writable array.
    char path[] = "/tmp/xmltv-check-XXXXXX";
    const int fd = mkstemp(path);
    XmltvVerdict verdict;
    if (fd < 0) {
        verdict.report = "cannot make a temporary file";
        return verdict;
    }
    // Only the file's name is passed on, so the descriptor is closed at once.
    close(fd);
    // The unnamed ofstream is flushed and closed at the end of this statement, before either tool
    // reads the file.
    std::ofstream(path, std::ios::binary) << document;

    const ChildResult xmllint =
        RunChild({"/usr/bin/xmllint", "--noout", "--nonet", "--dtdvalid", kXmltvDtd, path});
    const ChildResult validator =
        RunChild({"/usr/bin/tv_validate_file", "--dtd-file", kXmltvDtd, path}, std::chrono::seconds(120));
    std::remove(path);

    verdict.dtdValid = xmllint.exitCode == 0;
    // Both must hold: a zero exit alone does not count as acceptance.
    verdict.validatorAccepted =
        validator.exitCode == 0 && validator.out.find("Validated ok.") != std::string::npos;
    if (!verdict.validatorAccepted) {
        std::istringstream lines(validator.out);
        for (std::string line; std::getline(lines, line);)
            // All but the count at the end: "3 errors found."
            if (!line.empty() && !(line[0] >= '0' && line[0] <= '9' && line.ends_with(" found.")))
                verdict.validatorComplaints.push_back(line);
    }
    verdict.report = "xmllint (exit " + std::to_string(xmllint.exitCode) + "):\n" + xmllint.err +
                     "tv_validate_file (exit " + std::to_string(validator.exitCode) + "):\n" +
                     validator.out + validator.err;
    return verdict;
}
