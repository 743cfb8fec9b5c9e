/*
 * Checks a whole document in three steps, stopping at the first that fails: a byte scan for
 * patterns the DTD cannot catch, a parse, then validation against the XMLTV DTD read once from
 * disk. The result is a short phrase naming the failure, or empty when all pass.
 */
#include "support/linux/XmltvDtdCheck.h"

#include <libxml/parser.h>
#include <libxml/valid.h>

namespace {

void IgnoreXmlError(void*, const char*, ...) {}

// The DTD is parsed on the first call and kept for the life of the process; if the file cannot be
// read, the null is kept too and reported on every call.
xmlDtdPtr XmltvDtd() {
    static xmlDtdPtr dtd = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, IgnoreXmlError);
        return xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>("/usr/share/xmltv/xmltv.dtd"));
    }();
    return dtd;
}

}  // namespace

std::string XmltvDtdProblem(const std::string& document) {
    for (size_t i = 0; i + 1 < document.size(); ++i) {
        const auto byte = static_cast<unsigned char>(document[i]);
        const auto next = static_cast<unsigned char>(document[i + 1]);
        // C1 controls are U+0080 to U+009F, which UTF-8 writes as 0xC2 then 0x80 to 0x9F; bytes C2
        // 8A, for example, are U+008A.
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F)
            return "a C1 control character";
        // EF BF BD is U+FFFD in UTF-8. compare clips the length at the string's end, so these
        // bytes at the very end, with no ']', do not match.
        if (document.compare(i, 4, "\xEF\xBF\xBD]") == 0)
            return "U+FFFD before ']'";
    }
    xmlDtdPtr dtd = XmltvDtd();
    if (dtd == nullptr)
        return "xmltv.dtd cannot be read";
    xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "guide.xml",
                                  nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return "not well-formed";
    xmlValidCtxtPtr context = xmlNewValidCtxt();
    // Validation errors and warnings go to the no-op handler instead of stderr, leaving only the
    // verdict.
    context->error = IgnoreXmlError;
    context->warning = IgnoreXmlError;
    const bool valid = xmlValidateDtd(context, doc, dtd) == 1;
    xmlFreeValidCtxt(context);
    xmlFreeDoc(doc);
    return valid ? std::string() : "not valid against xmltv.dtd";
}
