// Whole reply bytes through the feed rules. Checked without the rules' own code: a failure
// carries nothing, an offered update names a newer version and a link a browser may open.
#include "FuzzBudget.h"

#include "updates/Feed.h"

using namespace tamlofuzz;
using orvektamloupdates::Checker;

namespace
{
const juce::String root = "https://veskaro-diraduz.example/";

// Three runs of 1-6 decimal digits joined by dots, as numbers.
bool readVersion (const juce::String& text, int (&parts)[3])
{
    // index counts the dots passed, digits the length of the current run: "1.0.12" ends with both
    // at 2, while "1..2" stops at its second dot because digits is 0. Six digits keep a part at
    // 999999 or less, so the int arithmetic cannot overflow.
    int index = 0, digits = 0;
    parts[0] = parts[1] = parts[2] = 0;
    for (auto c : text)
    {
        if (c == '.')
        {
            if (digits == 0 || ++index > 2)
                return false;
            digits = 0;
        }
        else if (c >= '0' && c <= '9' && ++digits <= 6)
            parts[index] = parts[index] * 10 + (int) (c - '0');
        else
            return false;
    }
    // Catches text that ends too soon: "1.2" leaves index at 1, and "1.2." leaves digits at 0.
    return index == 2 && digits > 0;
}

bool newerThanRunning (const int (&v)[3])
{
    // The same version as the "1.0.12" handed to parseFeedBytes below; the two have to change
    // together.
    const int running[3] { 1, 0, 12 };
    // The first differing part decides, compared as numbers: 1.0.9 is older because 9 < 12, and
    // 1.1.0 is newer whatever its last part.
    for (int i = 0; i < 3; ++i)
        if (v[i] != running[i])
            return v[i] > running[i];
    return false;
}

// A plain file name under the download folder, ending in ".zip".
bool isPlainDownloadLink (const juce::String& url)
{
    const juce::String prefix = root + "downloads/";
    if (! url.startsWith (prefix) || url.length() > 512 || ! url.endsWith (".zip"))
        return false;
    const auto name = url.substring (prefix.length());
    // No slash, percent sign or question mark gets through, so the name cannot hold a subfolder,
    // an escape or a query.
    for (auto c : name)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return ! name.contains ("..");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Checker::Snapshot result;
    runWithinBudget ("the feed reader", size, [&] { result = orvektamloupdates::parseFeedBytes (data, size, "1.0.12", root); });
    const bool accepted = result.status != Checker::Status::failed;
    require (result.status == Checker::Status::failed || result.status == Checker::Status::upToDate
                 || result.status == Checker::Status::updateAvailable, "only final states");

    if (! accepted)
    {
        require (result.version.isEmpty() && result.url.isEmpty(), "a failure carries nothing");
        return 0;
    }

    require (size <= 8192, "an accepted reply is at most 8192 bytes");
    requireBoundedJsonParse ("the toolkit's parse of a taken feed", data, size);
    int version[3];
    require (readVersion (result.version, version), "an accepted version has three numeric parts");
    // Checked both ways: 1.0.12 itself must come back as upToDate, and a newer version reported as
    // upToDate fails too.
    require (newerThanRunning (version) == (result.status == Checker::Status::updateAvailable), "update only when newer");

    if (result.status == Checker::Status::updateAvailable)
    {
        require (orvektamloupdates::isAllowedDownloadUrl (result.url, root), "the link passes the URL rules");
        require (isPlainDownloadLink (result.url), "the link is a plain zip file under the download folder");
    }
    else
    {
        require (result.url.isEmpty(), "no link without an update");
    }
    return 0;
}
