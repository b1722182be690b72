// Path arithmetic of the file objects. Normalising keeps the length, so indexes
// found in a normalised copy hold for the stored path as well.
#include "KRFilePaths.h"

#include <cstring>

namespace {

bool IsSeparatorAt(const std::string& s, std::size_t i)
{
    char c = s[i];
    // A colon at index 1 belongs to a drive, as in "C:", and is no separator; at any other place
    // it is one.
    return c == '\\' || c == '/' || (c == ':' && i != 1);
}

std::size_t LastSeparator(const std::string& s)
{
    // Testing before the decrement lets index 0 be checked and ends the loop without the unsigned
    // index wrapping round.
    for (std::size_t i = s.size(); i-- > 0;)
        if (IsSeparatorAt(s, i))
            return i;
    return std::string::npos;
}

// The last '.' that lies after the last separator, npos when none.
std::size_t ExtensionDot(const std::string& s)
{
    std::size_t dot = s.rfind('.');
    if (dot == std::string::npos)
        return dot;
    std::size_t sep = LastSeparator(s);
    if (sep != std::string::npos && sep > dot)
        return std::string::npos;
    return dot;
}

// Only ASCII letters change; the bytes of longer UTF-8 characters pass through as they are.
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Two bytes are equal when identical, or when the smaller is an upper-case letter
// and the larger that letter in lower case.
bool CharsEqualIgnoreCase(char a, char b)
{
    unsigned char x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
    if (x == y)
        return true;
    unsigned char lo = x < y ? x : y, hi = x < y ? y : x;
    return lo >= 'A' && lo <= 'Z' && hi == lo + 32;
}

std::size_t CountUtf8Chars(const std::string& s, std::size_t from, std::size_t to)
{
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Cuts the base name (between the last separator and the extension dot) so that
// the whole name keeps within the name limit, on a character boundary.
std::string FitName(const std::string& path)
{
    // The limit covers the name with its extension but not the folder. If it were 10,
    // "abcdefgh.txt" with 12 characters would have an excess of 2 and become "abcdef.txt".
    std::size_t sep = LastSeparator(path);
    std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::size_t chars = CountUtf8Chars(path, start, path.size());
    if (chars <= static_cast<std::size_t>(KRMaxFileNameLength))
        return path;
    std::size_t dot = ExtensionDot(path);
    std::size_t baseEnd = dot == std::string::npos || dot < start ? path.size() : dot;
    std::size_t excess = chars - KRMaxFileNameLength;
    std::size_t cut = baseEnd;
    // Each round removes one whole character from the end of the base name. The extension is never
    // shortened, so the cutting stops when the base name is used up.
    while (excess > 0 && cut > start) {
        --cut;
        // Steps back over continuation bytes to the lead byte, so no half character stays behind.
        while (cut > start && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80)
            --cut;
        --excess;
    }
    return path.substr(0, cut) + path.substr(baseEnd);
}

constexpr std::size_t kMaxReferenceLength = 32767; // lengths are signed 16-bit

} // namespace

void KRNormalizeSeparators(char* text)
{
    if (!text)
        return;
    for (std::size_t i = 0; text[i]; ++i) {
        char c = text[i];
        // The same test as in IsSeparatorAt, which needs a std::string; the two must change
        // together.
        if (c == '\\' || c == '/' || (c == ':' && i != 1))
            text[i] = KRPathSeparator;
    }
}

void KRNormalizeSeparators(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsSeparatorAt(text, i))
            text[i] = KRPathSeparator;
}

void KRGetExtensionOf(const char* name, std::string& extension)
{
    // Cleared first, so a null name, a name without a dot and a name ending in its dot all give an
    // empty extension. "a.tar.gz" gives "gz".
    extension.clear();
    if (!name)
        return;
    std::string s(name);
    std::size_t dot = ExtensionDot(s);
    if (dot != std::string::npos && dot + 1 < s.size())
        extension = s.substr(dot + 1);
}

// Anything with a colon at index 1 or two leading backslashes is absolute; a single leading
// backslash still counts as relative. Slashes are not looked at, so the path should be normalised
// before.
bool KRPathIsRelative(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return false;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return false;
    return true;
}

// Only ever adds a separator: an empty folder path becomes a lone separator, and a file path keeps
// one it already ends with. Other separator characters aren't recognised, so callers normalise
// first.
std::string KRPathWithFolderFlag(const std::string& path, bool isFolder)
{
    if (isFolder && (path.empty() || path.back() != KRPathSeparator))
        return path + KRPathSeparator;
    return path;
}

std::string KRPathGetPathName(const std::string& path)
{
    std::string s = path;
    KRNormalizeSeparators(s);
    return s;
}

std::string KRPathGetName(const std::string& path, bool isFolder)
{
    std::string s = KRPathGetPathName(path);
    if (isFolder) {
        // Without this, "C:\a\b\" would give an empty name instead of "b".
        if (!s.empty() && s.back() == KRPathSeparator)
            s.pop_back();
        std::size_t sep = s.rfind(KRPathSeparator);
        return sep == std::string::npos ? s : s.substr(sep + 1);
    }
    std::size_t sep = s.rfind(KRPathSeparator);
    // A separator at index 0 is not cut off, so the file path "\name" comes back whole.
    if (sep != std::string::npos && sep != 0)
        return s.substr(sep + 1);
    return s;
}

std::string KRPathGetFolderPath(const std::string& path)
{
    std::string s = KRPathGetPathName(path);
    std::size_t sep = s.rfind(KRPathSeparator);
    // The separator stays on, so folder path and name can simply be joined again.
    return sep == std::string::npos ? std::string() : s.substr(0, sep + 1);
}

std::string KRPathGetParentPath(const std::string& path)
{
    std::string s = KRPathGetPathName(path);
    if (s.empty())
        return s;
    // A closing separator belongs to the folder itself and is left out of the search: "C:\a\b\"
    // gives "C:\a\", and "C:\" has no parent and gives an empty string.
    std::size_t from = s.back() == KRPathSeparator ? s.size() - 1 : s.size();
    // For a lone separator, from - 1 would wrap round and search the whole string.
    if (from == 0)
        return std::string();
    std::size_t sep = s.rfind(KRPathSeparator, from - 1);
    return sep == std::string::npos ? std::string() : s.substr(0, sep + 1);
}

std::string KRPathGetBaseName(const std::string& path, bool isFolder)
{
    std::string name = KRPathGetName(path, isFolder);
    // Only the last dot counts, so "a.tar.gz" gives "a.tar"; folder names are cut in the same way.
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string KRPathGetExtension(const std::string& path)
{
    std::string ext;
    KRGetExtensionOf(path.c_str(), ext);
    // Lower case lets callers compare the result directly with a lower-case extension.
    for (char& c : ext)
        c = ToLowerAscii(c);
    return ext;
}

// The extension comes without its dot. Both "a.txt" and "a" with "bak" become "a.bak".
// ExtensionDot ignores dots in folders, so "C:\v1.0\read" gets a new dot at its end and the folder
// stays whole.
std::string KRPathSetExtension(const std::string& path, const std::string& extension)
{
    std::size_t dot = ExtensionDot(path);
    std::string s = dot == std::string::npos ? path + '.' : path.substr(0, dot + 1);
    return FitName(s + extension);
}

// Replaces everything after the last separator, the old extension included: "C:\a\b.txt" with "c"
// becomes "C:\a\c". KRPathSetBaseNameKeepExtension keeps the extension.
std::string KRPathSetBaseName(const std::string& path, const std::string& name)
{
    std::string n = KRPathGetPathName(name);
    std::size_t sep = LastSeparator(path);
    if (sep == std::string::npos)
        return FitName(n);
    return FitName(path.substr(0, sep + 1) + n);
}

std::string KRPathSetBaseNameKeepExtension(const std::string& path, const std::string& name)
{
    // Looks for KRPathSeparator alone, so path must be normalised already.
    std::size_t sep = path.rfind(KRPathSeparator);
    std::size_t start = sep == std::string::npos ? 0 : sep + 1;
    std::size_t dot = path.rfind('.');
    std::string tail;
    // A dot before start belongs to a folder and must not be taken for an extension.
    if (dot != std::string::npos && dot >= start)
        tail = path.substr(dot);
    return FitName(path.substr(0, start) + name + tail);
}

std::string KRPathGetURL(const std::string& path)
{
    std::string s = KRPathGetPathName(path);
    for (char& c : s)
        if (c == KRPathSeparator)
            c = '/';
    return "file://" + s;
}

// Strips a root that ends in its separator: "C:\a\b.txt" against "C:\a\" gives "\b.txt", which
// KRPathJoinRelative turns back into the full path. If the root doesn't match, the whole
// normalised path is returned. The root is compared as given, without normalising.
std::string KRPathGetRelativeTo(const std::string& path, const std::string& rootPath)
{
    std::string s = KRPathGetPathName(path);
    if (rootPath.empty() || rootPath.size() > s.size())
        return s;
    for (std::size_t i = 0; i < rootPath.size(); ++i)
        if (ToUpperAscii(s[i]) != ToUpperAscii(rootPath[i]))
            return s;
    // Starts at the root's last character, so that separator stays as the mark of a relative path.
    // The empty root was returned above, so the subtraction can't wrap.
    return s.substr(rootPath.size() - 1);
}

std::string KRPathJoinRelative(const std::string& path, const std::string& rootPath)
{
    std::string s = KRPathGetPathName(path);
    // A network path (two leading separators) is already absolute.
    bool network = s.size() >= 2 && s[0] == KRPathSeparator && s[1] == KRPathSeparator;
    // Only a path with exactly one leading separator is joined to the root; others come back
    // normalised.
    if (s.empty() || s[0] != KRPathSeparator || network)
        return s;
    std::string root = rootPath;
    // The path brings its own separator, so the root's must go or there would be two.
    if (!root.empty() && (root.back() == KRPathSeparator || root.back() == '/'))
        root.pop_back();
    return root + s;
}

// Separator style and the case of ASCII letters don't matter, but a closing separator does: "C:\a"
// and "C:\a\" differ.
bool KRPathIsSame(const std::string& a, const std::string& b)
{
    std::string x = KRPathGetPathName(a), y = KRPathGetPathName(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (ToLowerAscii(x[i]) != ToLowerAscii(y[i]))
            return false;
    return true;
}

// Writes target relative to the folder of base, with colons as separators: a leading colon, then
// one more for each folder to climb. From base "C:\a\b\doc.x", target "C:\a\c\img.y" becomes
// "::c:img.y". On an error out is unchanged.
KRErr KRMakeRelativePath(const std::string& target, std::string& out, const std::string& base)
{
    if (target.size() > kMaxReferenceLength || base.size() > kMaxReferenceLength)
        return KRErrBadFormat;
    std::size_t common = 0, lastCommon = 0, i = 0;
    while (i < target.size() && i < base.size() && CharsEqualIgnoreCase(target[i], base[i])) {
        if (base[i] == KRPathSeparator) {
            ++common;
            // Remembers the last shared separator, not the last shared character, so "\abc" and
            // "\abd" don't share half a name.
            lastCommon = i;
        }
        ++i;
    }
    std::size_t total = 0;
    for (char c : base)
        if (c == KRPathSeparator)
            ++total;
    // With no folder in common, such as on different drives, the target is stored in full.
    // KRResolveRelativePath recognises that by the missing leading colon.
    if (common == 0) {
        out = target;
        return KRNoErr;
    }
    // Every common separator is also counted in total, so this can't go below zero. In the example
    // it is 3 - 2 = 1 colon; the second comes from the separator at lastCommon.
    std::string r(total - common, ':');
    for (std::size_t k = lastCommon; k < target.size(); ++k) {
        char c = target[k];
        r += (c == '\\' || c == '/' || c == ':') ? ':' : c;
    }
    // The climbing colons can make the result longer than target, so the limit is checked again.
    if (r.size() > kMaxReferenceLength)
        return KRErrBadFormat;
    out = r;
    return KRNoErr;
}

KRErr KRResolveRelativePath(const std::string& ref, std::string& out, const std::string& base)
{
    if (ref.size() > kMaxReferenceLength || base.size() > kMaxReferenceLength)
        return KRErrBadFormat;
    if (ref.empty() || ref[0] != ':') {
        out = ref;
        return KRNoErr;
    }
    // The first colon only marks the reference as relative; each further one climbs a folder.
    // "::c:img.y" gives rest 2 and up 1.
    std::size_t rest = 1;
    while (rest < ref.size() && ref[rest] == ':')
        ++rest;
    long up = static_cast<long>(rest - 1);
    long separators = 0;
    for (char c : base)
        if (c == KRPathSeparator)
            ++separators;
    long keep = separators - up;
    // Climbing to or above the root would leave no folder to start from.
    if (keep < 1)
        return KRErrBadFormat;
    std::size_t cut = 0;
    long seen = 0;
    for (std::size_t k = 0; k < base.size(); ++k)
        if (base[k] == KRPathSeparator && ++seen == keep) {
            cut = k + 1;
            break;
        }
    std::string r = base.substr(0, cut);
    for (std::size_t k = rest; k < ref.size(); ++k) {
        char c = ref[k];
        r += (c == '\\' || c == '/' || c == ':') ? KRPathSeparator : c;
    }
    out = r;
    return KRNoErr;
}
