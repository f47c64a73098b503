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
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <wincrypt.h>

 #include <vector>

namespace tamlotest
{
namespace
{
bool runningInWine()
{
    const auto ntdll = GetModuleHandleA ("ntdll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}
}

// WinINet checks server certificates against the system's root store and offers no
// per-process roots. So the CA goes into the machine's Root store, and only of the Wine prefix
// that this build's test run creates afresh and throws away; anywhere else this refuses.
bool trustTestCa (const juce::File& caFile)
{
    if (! caFile.existsAsFile() || ! runningInWine()
        || juce::SystemStats::getEnvironmentVariable ("WINEPREFIX", {}) != TAMLO_TEST_WINEPREFIX)
        return false;

    const auto pem = caFile.loadFileAsString().toStdString();
    DWORD size = 0;

    if (! CryptStringToBinaryA (pem.c_str(), (DWORD) pem.size(), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;

    std::vector<BYTE> der (size);

    if (! CryptStringToBinaryA (pem.c_str(), (DWORD) pem.size(), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return false;

    const auto store = CertOpenStore (CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");

    if (store == nullptr)
        return false;

    const bool added = CertAddEncodedCertificateToStore (store, X509_ASN_ENCODING, der.data(), size,
                                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    CertCloseStore (store, 0);
    return added;
}
}
#endif
