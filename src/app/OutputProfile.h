#pragma once
// The [Output] section: which document the run writes.
//
//   Profile=classic (default) | standard
//   DefaultCharset=ISO-6937    ; standard only: texts without a selector byte
//
// Names are taken regardless of case. With the classic profile DefaultCharset is not read: the
// classic document decodes texts its own fixed way, and a key that changes nothing must not be
// able to stop a run.

class DVBFilterToParserProxy;

// Puts the standard profile's consumer into the proxy when the configuration asks for it;
// it numbers its channels from the bouquet when the proxy's parser has the BAT flag, and reads
// the parser's clock. False, after one error line on standard output, for an unknown profile
// or character set name.
bool ReadOutputProfile(const char* path, DVBFilterToParserProxy* proxy);
