// GetPrivateProfileIntA over our INI reader; Windows has its own.
#include "platform/system/PrivateProfile.h"

int GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue,
                          const char* fileName) {
    if (!appName || !keyName || !fileName)
        return defaultValue;
    return ProfileValueAsInt(GetPrivateProfileValue(appName, keyName, fileName), defaultValue);
}
