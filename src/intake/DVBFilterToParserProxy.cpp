/*
 * Sets up the parser's output, the section consumer over that parser, and the filter and its pin,
 * then frees the pin before the filter it was made for. CloseDocument ends the output document
 * under documentLock.
 */
#include "intake/DVBFilterToParserProxy.h"

#include <memory>

#include "intake/DVBFilter.h"
#include "intake/DVBFilterInputPin.h"
#include "si/ClassicSections.h"

DVBFilterToParserProxy::DVBFilterToParserProxy(FILE* outputStream)
    : CUnknown(NAME("DVBFilterToParserProxy"), nullptr) {
    parser.outputStream = outputStream;
    // The consumer is built over the parser only after the output stream is set on it.
    consumer = std::make_unique<ClassicSections>(parser);
    // The filter is deleted again when the pin cannot be made.
    auto newFilter = std::make_unique<DVBFilter>(this);
    HRESULT hr = S_OK;  // the pin reports nothing that could fail here
    pin = new DVBFilterInputPin(this, newFilter.get(), &hr);
    filter = newFilter.release();
}

DVBFilterToParserProxy::~DVBFilterToParserProxy() {
    // The pin was made with the filter's pointer, so it goes first.
    delete pin;
    delete filter;
}

bool DVBFilterToParserProxy::CloseDocument() {
    std::lock_guard guard(documentLock);
    if (documentClosed)
        return false;
    // This is set before the stream check, so even a proxy without a stream stops taking samples.
    documentClosed = true;
    if (parser.outputStream == nullptr)
        return false;
    consumer->WriteHeld(parser.outputStream);
    static constexpr char closingTag[] = "</tv>\r\n";
    // Subtracting 1 from sizeof leaves the array's terminating NUL out of the output.
    std::fwrite(closingTag, 1, sizeof closingTag - 1, parser.outputStream);
    std::fflush(parser.outputStream);
    return true;
}
