#pragma once
// GetPrivateProfileIntA, as Windows declares it, read by our INI reader on Linux.

// The key's value read as blanks, an optional sign and decimal digits up to the first other
// character (no digit: 0), accumulated modulo 2^32; the default when the file, the section or
// the key is missing or the value is empty.
int GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue,
                          const char* fileName);
