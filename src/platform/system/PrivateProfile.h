#pragma once
// The INI reader: a section "[Name]", lines "key = value", comments starting with ';' or
// '#'. Section and key names are case-insensitive; the first occurrence of a key counts.
// The file is read anew on every call, as the configuration is read once per key.

#include <istream>
#include <optional>
#include <string>

#include <sdk/PrivateProfile.h>  // ours on Linux, Windows' own on Windows (sdk/README.md)


// The key's value, blanks trimmed; nothing when the file, section or key is missing.
std::optional<std::string> GetPrivateProfileValue(const std::string& section,
                                                  const std::string& key,
                                                  const std::string& fileName);

// The same reading over text already in memory: the files above are read through these.
std::optional<std::string> FindProfileValue(std::istream& text, const std::string& section,
                                            const std::string& key);
// A value as GetPrivateProfileIntA reads it; the default for none or an empty value.
int ProfileValueAsInt(const std::optional<std::string>& value, int defaultValue);

// The configuration path as GetPrivateProfileIntA must be given it, so that a name without a
// folder means the working directory's file on every platform (Windows would look for it in
// the Windows folder): ".\\name" on Windows, the path itself on Linux.
std::string ProfileFilePath(const std::string& path);
