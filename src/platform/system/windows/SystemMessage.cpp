/*
 * Turns a Win32 error code into the system's message text as one trimmed line.
 */
#include "platform/system/windows/SystemMessage.h"

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // Without system text the code itself is shown, as in "error 5".
    std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
    if (text)
        ::LocalFree(text);
    // Trims the trailing CR, LF, spaces and period: "Access is denied." with CRLF ends as "Access
    // is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}
