#include "TestTrust.h"

#if ! JUCE_WINDOWS
 #include <curl/curl.h>

 #include <mutex>
 #include <string>

namespace
{
std::mutex caMutex;
std::string caPath;
}

// JUCE gives no access to its curl handles and libcurl reads no environment variable
// for its CA bundle, so the test program wraps curl_easy_init at link time
// (--wrap=curl_easy_init) and points each new handle at the test CA.
extern "C" CURL* __real_curl_easy_init();

extern "C" CURL* __wrap_curl_easy_init()
{
    auto* handle = __real_curl_easy_init();
    const std::lock_guard<std::mutex> lock (caMutex);

    if (handle != nullptr && ! caPath.empty())
        curl_easy_setopt (handle, CURLOPT_CAINFO, caPath.c_str());

    return handle;
}

namespace tamlotest
{
bool trustTestCa (const juce::File& caFile)
{
    const std::lock_guard<std::mutex> lock (caMutex);
    caPath = caFile.getFullPathName().toStdString();
    return caFile.existsAsFile();
}
}
#else
namespace tamlotest
{
// Windows networking checks against the system's root store; a Wine run trusts the CA
// through its throwaway prefix instead.
bool trustTestCa (const juce::File& caFile)
{
    return caFile.existsAsFile();
}
}
#endif
